/*
 * Keeps the registry of mods: what kinds of content, containers and games exist, which mods a
 * folder scan opened, their order, and their config values. A scan clears the old list, then sends
 * each folder entry and embedded mod through one path that reads the manifest, claims the id,
 * checks the games, detects content and appends a ModHandle. Other containers refer to a mod by
 * its index in opened_mods_, so they are filled and cleared together with it. Setters change state
 * under a lock and queue a message for the saving thread; once that thread has been ended, the
 * setter's own call writes the queued changes instead.
 */
#include "zrv/mods/mod_context.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/files.h"

namespace zrv::mods {
namespace fs = std::filesystem;

namespace {

// Major, minor, patch as signed numbers, the first difference deciding; the
// suffix is not compared.
int compare_versions(const Version& a, const Version& b) {
    // 1.10.0 against 1.9.5 gives 1: the majors match, 10 is greater than 9 as a number, and the
    // patch is never reached.
    if (a.major != b.major) return a.major < b.major ? -1 : 1;
    if (a.minor != b.minor) return a.minor < b.minor ? -1 : 1;
    if (a.patch != b.patch) return a.patch < b.patch ? -1 : 1;
    return 0;
}

// Marks an opened mod that has no place in mod_order_. get_mod_order_index turns it into -1, while
// get_mod_order_index_at hands it out as it is.
constexpr size_t kNoPosition = ~size_t(0);

}  // namespace

// Records the mod's index, not a pointer to it. The mod must already be in loaded_mods_by_id_ when
// this callback runs, or nothing is recorded.
void on_code_mod_enabled(ModContext& context, ModHandle& mod) {
    auto it = context.loaded_mods_by_id_.find(mod.manifest.mod_id);
    if (it != context.loaded_mods_by_id_.end()) {
        context.loaded_code_mods_.push_back(it->second);
    }
}

ModContext::ModContext() {
    // The returned ids are kept in members so that these two types can be recognised later without
    // a search by file name.
    code_content_type_id = register_content_type({"mod_syms.bin", false, on_code_mod_enabled, {}, {}});
    bps_patch_content_type_id = register_content_type({"patch.bps", false, {}, {}, {}});
    register_container_type("zrm", {}, true);
    // Started last, once the registrations above are done. The lambda holds this, so the context
    // must stay at its address while the thread runs.
    mod_config_thread_ = std::thread([this] { mod_config_saving_thread(); });
}

ModContext::~ModContext() {
    // Destroying a std::thread that is still joinable ends the program, so the thread has to be
    // joined before the members go.
    finish_config_saves();
}

// Ends the saving thread and moves saving over to the calling threads. It can be called more than
// once: after the first join the thread is no longer joinable, and only the flag and the final
// write are repeated.
void ModContext::finish_config_saves() {
    // Held to the end, so that two callers cannot both join the thread, and so that a setter's own
    // write waits for the one below.
    std::lock_guard lock(mod_config_end_lock_);
    if (mod_config_thread_.joinable()) {
        queue_message(ModConfigQueueEnd{});
        mod_config_thread_.join();
    }
    {
        // Setters queue their message while holding one of these two locks. Setting the flag under
        // both means a setter either queued before this point, and the write below comes after its
        // message, or locks later and sees the flag in ~WrittenIfEnded. No change falls in
        // between.
        std::lock_guard state(mod_lock_);
        std::lock_guard config_lock(mod_config_lock_);
        config_saves_ended_ = true;
    }
    write_queued_changes();
}

// Setters declare this object before their lock_guard. Locals are destroyed in reverse order, so
// the state lock is already released when this runs. Swapping the two declarations would take
// mod_config_end_lock_ with a state lock held, the opposite order to finish_config_saves, and
// could deadlock.
ModContext::WrittenIfEnded::~WrittenIfEnded() {
    if (!context.config_saves_ended_) return;
    std::lock_guard lock(context.mod_config_end_lock_);
    context.write_queued_changes();
}

// ---- registration ----

ModContentTypeId ModContext::register_content_type(const ModContentType& type) {
    content_types_.push_back(type);
    return content_types_.size() - 1;
}

// Returns false and registers nothing when a content type id is unknown, when the extension
// contains a dot, or when the extension is already taken; the first registration stays.
bool ModContext::register_container_type(const std::string& extension, const std::vector<ModContentTypeId>& types,
                                         bool requires_manifest) {
    for (ModContentTypeId id : types) {
        if (id >= content_types_.size()) return false;
    }
    // The scan compares with path::extension(), which yields only the last part with its dot.
    // "zrm" is stored as ".zrm" and can match; a name with an inner dot never could.
    if (extension.find('.') != std::string::npos) return false;
    return container_types_.emplace("." + extension, ModContainerType{types, requires_manifest}).second;
}

void ModContext::register_game(const std::string& mod_game_id) {
    // The size is read before the insertion, so games are numbered 0, 1, 2 in order of
    // registration. Registering an id again keeps its first number and uses up none.
    mod_game_indices_.emplace(mod_game_id, mod_game_indices_.size());
}

void ModContext::register_embedded_mod(const std::string& mod_id, std::span<const uint8_t> data) {
    // The first data registered for an id stays; a second call with the same id changes nothing.
    embedded_mods_.emplace(mod_id, data);
}

void ModContext::register_unsupported_mod(const std::string& mod_id, UnsupportedModReason reason,
                                          const Version& version) {
    // Unlike the embedded mods, a later call for the same id replaces the earlier reason and
    // version.
    unsupported_mods_[mod_id] = UnsupportedModEntry{reason, version};
}

void ModContext::set_mods_config_path(const fs::path& path) {
    mods_config_path_ = path;
}

void ModContext::set_mod_config_directory(const fs::path& path) {
    mod_config_directory_ = path;
}

// ---- opening ----

void ModContext::note_unread(const std::string& file_and_cause) {
    // The lock is taken here, so callers must not already hold mod_lock_.
    std::lock_guard lock(mod_lock_);
    unread_files_.push_back(file_and_cause);
}

// Replaces the whole list of opened mods. One that fails to open is added to the returned failures
// and does not stop the others.
std::vector<ModOpenErrorDetails> ModContext::scan_mod_folder(const fs::path& folder) {
    clear_mods();
    {
        // The scope releases the lock before the scan goes on, because note_unread and
        // add_opened_mod take it themselves.
        std::lock_guard lock(mod_lock_);
        unread_files_.clear();
    }
    std::vector<ModOpenErrorDetails> failures;
    std::vector<fs::path> entries;
    std::error_code ec;
    // Uses the error_code forms throughout, so a missing or unreadable folder ends the loop rather
    // than throwing. Entries gathered before an error are still opened.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        entries.push_back(it->path());
    }
    if (ec && platform::is_passing_error(ec.value())) {
        note_unread(folder.string() + ": " + ec.message());
    }
    // By file name: the opening order (and so the default mod order and the
    // winner among duplicate ids) does not depend on the file system.
    std::sort(entries.begin(), entries.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });
    for (const fs::path& entry : entries) {
        std::error_code status_ec;
        const fs::file_status st = fs::status(entry, status_ec);
        std::vector<ModContentTypeId> supported;
        // A folder keeps these defaults: the empty list means that all content types are looked
        // for, and a manifest is required. A file takes both from its container type.
        bool requires_manifest = true;
        if (!status_ec && fs::is_regular_file(st)) {
            auto container = container_types_.find(entry.extension().string());
            if (container == container_types_.end()) {
                std::printf("Skipping non-mod %s%s\n", entry.stem().c_str(), entry.extension().c_str());
                continue;
            }
            supported = container->second.supported_content_types;
            requires_manifest = container->second.requires_manifest;
        } else if (status_ec || !fs::is_directory(st)) {
            std::printf("Skipping non-mod %s%s\n", entry.stem().c_str(), entry.extension().c_str());
            continue;
        }
        std::printf("Opening mod %s\n", entry.stem().c_str());
        std::string param;
        ModOpenError error = open_mod_from_path(entry, param, supported, requires_manifest);
        if (error != ModOpenError::Good) {
            failures.push_back({entry, error, param});
        }
    }
    for (const auto& [id, data] : embedded_mods_) {
        // A mod opened from the folder takes precedence over the embedded one with the same id,
        // and this is not reported as a duplicate.
        if (opened_mods_by_id_.count(id) != 0) {
            continue;
        }
        std::string param;
        ModOpenError error = open_mod_from_memory(data, param, {}, true);
        if (error != ModOpenError::Good) {
            failures.push_back({fs::path(id), error, param});
        }
    }
    return failures;
}

ModOpenError ModContext::open_mod_from_path(const fs::path& path, std::string& error_param,
                                            const std::vector<ModContentTypeId>& supported, bool requires_manifest) {
    ModManifest manifest;
    manifest.mod_root_path = path;
    error_param.clear();
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if (ec || !fs::exists(st)) {
        return ModOpenError::DoesNotExist;
    }
    ModOpenError error = ModOpenError::Good;
    if (fs::is_regular_file(st)) {
        auto zip = std::make_unique<ZipModFileHandle>(path, error);
        // The handle is asked before it is moved into the manifest. The cause goes to the unread
        // list in addition to the FileError returned below.
        if (error == ModOpenError::FileError && platform::is_passing_error(zip->open_error())) {
            note_unread(path.string() + ": " + std::strerror(zip->open_error()));
        }
        manifest.file_handle = std::move(zip);
    } else if (fs::is_directory(st)) {
        manifest.file_handle = std::make_unique<LooseModFileHandle>(path, error);
    } else {
        return ModOpenError::NotAFileOrFolder;
    }
    if (error != ModOpenError::Good) {
        return error;
    }
    return open_mod_from_file_handle(manifest, error_param, supported, requires_manifest);
}

ModOpenError ModContext::open_mod_from_memory(std::span<const uint8_t> data, std::string& error_param,
                                              const std::vector<ModContentTypeId>& supported, bool requires_manifest) {
    // mod_root_path stays empty for a mod opened from memory; messages use that to print
    // "(embedded)".
    ModManifest manifest;
    error_param.clear();
    ModOpenError error = ModOpenError::Good;
    manifest.file_handle = std::make_unique<ZipModFileHandle>(data, error);
    if (error != ModOpenError::Good) {
        return error;
    }
    return open_mod_from_file_handle(manifest, error_param, supported, requires_manifest);
}

// Common last stage for files, folders and memory. It takes over the contents of the manifest, and
// adds the mod to the list only after the last check that can fail.
ModOpenError ModContext::open_mod_from_file_handle(ModManifest& manifest, std::string& error_param,
                                                   const std::vector<ModContentTypeId>& supported,
                                                   bool requires_manifest) {
    config::Config config;
    bool exists = false;
    bool too_large = false;
    const std::vector<char> data = manifest.file_handle->read_file("mod.json", exists, kMaxManifestSize, &too_large);
    if (too_large) {
        std::printf("Mod %s: mod.json is larger than the %llu bytes a manifest may have\n",
                    manifest.mod_root_path.empty() ? "(embedded)" : manifest.mod_root_path.c_str(),
                    (unsigned long long)kMaxManifestSize);
        return ModOpenError::FailedToParseManifest;
    }
    if (exists) {
        ModOpenError error = parse_manifest(manifest, data, error_param, &config);
        if (error != ModOpenError::Good) {
            return error;
        }
    } else if (const int passing = manifest.file_handle->passing_error(); passing != 0) {
        note_unread((manifest.mod_root_path / "mod.json").string() + ": " + std::strerror(passing));
        return ModOpenError::FileError;
    } else if (requires_manifest) {
        return ModOpenError::NoManifest;
    } else {
        ModManifest fallback;
        fallback.mod_root_path = manifest.mod_root_path;
        // The assignment at the end of this branch replaces the whole manifest, so the open file
        // handle has to be carried over first.
        fallback.file_handle = std::move(manifest.file_handle);
        // Without a manifest nothing says which game the mod is for, so it is given all registered
        // games and always passes the game check below.
        for (const auto& [game_id, index] : mod_game_indices_) {
            fallback.mod_game_ids.push_back(game_id);
        }
        // A file called "my_patch.ext" gets the id "my_patch", which then also serves as its
        // display name.
        fallback.mod_id = manifest.mod_root_path.stem().string();
        // The file stem stands in for the id, so it must be one too.
        if (!is_valid_mod_id(fallback.mod_id)) {
            return ModOpenError::NoManifest;
        }
        fallback.display_name = fallback.mod_id;
        fallback.authors = {"Unknown"};
        manifest = std::move(fallback);
    }
    // insert tells whether the id was new, so of two mods with the same id the first one opened
    // stays.
    if (!opened_mod_ids_.insert(manifest.mod_id).second) {
        error_param = manifest.mod_id;
        return ModOpenError::DuplicateMod;
    }
    std::vector<size_t> game_indices;
    // One unregistered game is enough to refuse the mod, even if its other games are known;
    // error_param names the first such game.
    for (const std::string& game_id : manifest.mod_game_ids) {
        auto it = mod_game_indices_.find(game_id);
        if (it == mod_game_indices_.end()) {
            error_param = game_id;
            return ModOpenError::WrongGame;
        }
        game_indices.push_back(it->second);
    }
    std::vector<ModContentTypeId> found;
    auto check = [&](ModContentTypeId id) {
        // A mod has a content type when it contains the file named by that type. The range test
        // comes first because it guards the index into content_types_.
        if (id < content_types_.size() && manifest.file_handle->file_exists(content_types_[id].content_filename)) {
            found.push_back(id);
        }
    };
    if (supported.empty()) {
        for (ModContentTypeId id = 0; id < content_types_.size(); ++id) check(id);
    } else {
        for (ModContentTypeId id : supported) check(id);
    }
    config.set_id(manifest.mod_id);
    config.set_mod_version(manifest.version.to_string());
    if (!mod_config_directory_.empty()) {
        config.set_folder_path(mod_config_directory_);
    }
    parse_mod_config_storage(manifest.mod_id, config);
    // Unread stored settings are noted but do not keep the mod from opening.
    if (!config.unread_reason().empty()) note_unread(config.unread_reason());
    std::vector<char> thumbnail;
    // thumb.dds is preferred. One that is too large also ends the search, so thumb.png is tried
    // only when there is no thumb.dds.
    for (const char* name : {"thumb.dds", "thumb.png"}) {
        thumbnail = manifest.file_handle->read_file(name, exists, kMaxThumbnailSize, &too_large);
        if (too_large) {
            std::printf("Mod %s: %s is larger than the %llu bytes a thumbnail may have; shown without one\n",
                        manifest.mod_id.c_str(), name, (unsigned long long)kMaxThumbnailSize);
        }
        if (exists || too_large) {
            break;
        }
    }
    add_opened_mod(std::move(manifest), std::move(config), std::move(game_indices), std::move(found),
                   std::move(thumbnail));
    return ModOpenError::Good;
}

// Files the mod under the next free index and puts it last in the mod order.
void ModContext::add_opened_mod(ModManifest&& manifest, config::Config&& config, std::vector<size_t>&& game_indices,
                                std::vector<ModContentTypeId>&& content_types, std::vector<char>&& thumbnail) {
    std::lock_guard lock(mod_lock_);
    // This is the position push_back will give the mod below. Both maps take their keys now,
    // because the manifest is moved away right after.
    const size_t index = opened_mods_.size();
    opened_mods_by_id_.emplace(manifest.mod_id, index);
    opened_mods_by_filename_.emplace(manifest.mod_root_path.filename(), index);
    ModHandle mod;
    mod.manifest = std::move(manifest);
    mod.config = std::move(config);
    mod.mod_content_types = std::move(content_types);
    mod.thumbnail = std::move(thumbnail);
    mod.game_indices = std::move(game_indices);
    // A single content type without runtime toggling makes the whole mod not toggleable.
    for (ModContentTypeId id : mod.mod_content_types) {
        if (!content_types_[id].allow_runtime_toggle) {
            mod.runtime_toggleable = false;
        }
    }
    opened_mods_.push_back(std::move(mod));
    // mod_order_ leads from position to mod index and mod_order_lookup_ from mod index to
    // position. Each needs its new entry here, or the two no longer mirror each other.
    mod_order_.push_back(index);
    mod_order_lookup_.push_back(mod_order_.size() - 1);
}

// Drops the opened mods and which of them were enabled, but keeps registered games, content types,
// containers and embedded mods, so a new scan can follow directly. Pointers from get_mod_config
// are invalid afterwards.
void ModContext::clear_mods() {
    std::lock_guard lock(mod_lock_);
    opened_mods_by_id_.clear();
    opened_mods_by_filename_.clear();
    opened_mods_.clear();
    mod_order_.clear();
    mod_order_lookup_.clear();
    opened_mod_ids_.clear();
    enabled_mods_.clear();
    auto_enabled_mods_.clear();
}

void ModContext::rebuild_mod_order_lookup() {
    // With three mods and the order {2, 0}, the lookup becomes {1, kNoPosition, 0}. Each entry of
    // mod_order_ must be a valid index into opened_mods_, as it is used to write here without a
    // check.
    mod_order_lookup_.assign(opened_mods_.size(), kNoPosition);
    for (size_t position = 0; position < mod_order_.size(); ++position) {
        mod_order_lookup_[mod_order_[position]] = position;
    }
}

// ---- queries ----

int64_t ModContext::game_index_of(const std::string& mod_game_id) const {
    // -1 stands for an unregistered game and is kept apart from -2, which callers use for "no
    // filter".
    auto it = mod_game_indices_.find(mod_game_id);
    return it == mod_game_indices_.end() ? -1 : int64_t(it->second);
}

// An empty game mode id lets every mod pass; an unregistered one none.
bool ModContext::passes_game_filter(const ModHandle& mod, int64_t game_index) const {
    // -1 becomes the largest size_t, which matches no index because games are numbered from 0 up.
    return game_index == -2 || std::find(mod.game_indices.begin(), mod.game_indices.end(), size_t(game_index)) !=
                                   mod.game_indices.end();
}

ModDetails ModContext::details_of(const ModHandle& mod) const {
    const ModManifest& m = mod.manifest;
    return ModDetails{m.mod_id,  m.display_name,       m.description,        m.short_description,
                      m.version, m.authors,            m.dependencies,       mod.runtime_toggleable,
                      m.enabled_by_default, m.custom_gamemode};
}

std::vector<ModDetails> ModContext::get_all_mod_details(const std::string& mod_game_id) const {
    const int64_t game = mod_game_id.empty() ? -2 : game_index_of(mod_game_id);
    std::vector<ModDetails> out;
    // Walks mod_order_ rather than opened_mods_, so the result comes in the current mod order.
    for (size_t index : mod_order_) {
        if (passes_game_filter(opened_mods_[index], game)) {
            out.push_back(details_of(opened_mods_[index]));
        }
    }
    return out;
}

size_t ModContext::count_game_mode_mods(const std::string& mod_game_id, bool include_disabled) const {
    const int64_t game = mod_game_id.empty() ? -2 : game_index_of(mod_game_id);
    size_t n = 0;
    for (const ModHandle& mod : opened_mods_) {
        const std::string& id = mod.manifest.mod_id;
        // A mod enabled by hand and one enabled automatically both count as enabled; the two sets
        // are separate, so both are asked.
        if (passes_game_filter(mod, game) && mod.manifest.custom_gamemode &&
            (include_disabled || is_mod_enabled(id) || is_mod_auto_enabled(id))) {
            ++n;
        }
    }
    return n;
}

std::pair<ModDetails, bool> ModContext::get_mod_details(const std::string& mod_id) const {
    auto it = opened_mods_by_id_.find(mod_id);
    // The flag is what tells an unknown id from a mod whose details are empty.
    if (it == opened_mods_by_id_.end()) return {ModDetails{}, false};
    return {details_of(opened_mods_[it->second]), true};
}

std::string ModContext::get_latest_game_mode_id() const { return latest_game_mode_id_; }

void ModContext::set_latest_game_mode_id(const std::string& game_mode_id) {
    const WrittenIfEnded written{*this};
    std::lock_guard lock(mod_lock_);
    latest_game_mode_id_ = game_mode_id;
    // The message carries no id, so the member has to be set before it is queued.
    queue_message(ModConfigSetLatestGamemode{});
}

// The pointer leads into opened_mods_ and is null for an unknown id. No lock is taken here, unlike
// in the value getters and setters.
config::Config* ModContext::get_mod_config(const std::string& mod_id) {
    auto it = opened_mods_by_id_.find(mod_id);
    return it == opened_mods_by_id_.end() ? nullptr : &opened_mods_[it->second].config;
}

config::ConfigSchema ModContext::get_mod_config_schema(const std::string& mod_id) const {
    auto it = opened_mods_by_id_.find(mod_id);
    return it == opened_mods_by_id_.end() ? config::ConfigSchema{} : opened_mods_[it->second].config.get_config_schema();
}

config::ConfigValue ModContext::get_mod_config_value(size_t mod_index, const std::string& option_id) const {
    // An index out of range gives a default value, not an error.
    if (mod_index >= opened_mods_.size()) return {};
    std::lock_guard lock(mod_config_lock_);
    return opened_mods_[mod_index].config.get_option_value(option_id);
}

config::ConfigValue ModContext::get_mod_config_value_by_id(const std::string& mod_id,
                                                           const std::string& option_id) const {
    auto it = opened_mods_by_id_.find(mod_id);
    return it == opened_mods_by_id_.end() ? config::ConfigValue{} : get_mod_config_value(it->second, option_id);
}

void ModContext::set_mod_config_value_by_index(size_t mod_index, const std::string& option_id,
                                               const config::ConfigValue& value) {
    if (mod_index >= opened_mods_.size()) return;
    const WrittenIfEnded written{*this};
    std::lock_guard lock(mod_config_lock_);
    ModHandle& mod = opened_mods_[mod_index];
    mod.config.set_option_value_and_refresh(option_id, value);
    // Names the mod by id rather than index. It is queued under mod_config_lock_, which the
    // handover in finish_config_saves relies on.
    queue_message(ModConfigQueueSaveMod{mod.manifest.mod_id});
}

void ModContext::set_mod_config_value(const std::string& mod_id, const std::string& option_id,
                                      const config::ConfigValue& value) {
    auto it = opened_mods_by_id_.find(mod_id);
    if (it != opened_mods_by_id_.end()) {
        set_mod_config_value_by_index(it->second, option_id, value);
    }
}

uint32_t ModContext::get_unsupported_mod_reason(const std::string& mod_id) const {
    auto it = unsupported_mods_.find(mod_id);
    return it == unsupported_mods_.end() ? 0 : uint32_t(it->second.reason);
}

Version ModContext::get_unsupported_mod_version(const std::string& mod_id) const {
    auto it = unsupported_mods_.find(mod_id);
    // An unlisted id gives the same -1.-1.-1 that an entry for all versions may hold;
    // get_unsupported_mod_reason is needed to tell them apart.
    return it == unsupported_mods_.end() ? Version{-1, -1, -1, ""} : it->second.version;
}

bool ModContext::is_mod_version_unsupported(const std::string& mod_id, const Version& version) const {
    auto it = unsupported_mods_.find(mod_id);
    if (it == unsupported_mods_.end() || it->second.reason == UnsupportedModReason::None) return false;
    const Version& v = it->second.version;
    // This version in an entry means that every version of the mod is unsupported. It needs its
    // own test, as an ordinary version such as 1.0.0 would compare as newer.
    if (v.major == -1 && v.minor == -1 && v.patch == -1 && v.suffix.empty()) return true;
    // The listed version is the last unsupported one: with 1.4.2 listed, 1.3.9 and 1.4.2 are
    // unsupported and 1.4.3 is not.
    return compare_versions(version, v) <= 0;
}

std::string ModContext::get_mod_display_name(size_t mod_index) const {
    return mod_index < opened_mods_.size() ? opened_mods_[mod_index].manifest.display_name : std::string();
}

fs::path ModContext::get_mod_file_path(const std::string& mod_id) const {
    auto it = opened_mods_by_id_.find(mod_id);
    return it == opened_mods_by_id_.end() ? fs::path() : opened_mods_[it->second].manifest.mod_root_path;
}

std::string ModContext::get_mod_id(size_t mod_index) const {
    return mod_index < opened_mods_.size() ? opened_mods_[mod_index].manifest.mod_id : std::string();
}

std::string ModContext::get_mod_id_from_filename(const fs::path& filename) const {
    // The key is the last path component with its extension, such as "name.zrm"; a full path does
    // not match.
    auto it = opened_mods_by_filename_.find(filename);
    return it == opened_mods_by_filename_.end() ? std::string() : opened_mods_[it->second].manifest.mod_id;
}

int64_t ModContext::get_mod_order_index(const std::string& mod_id) const {
    auto it = opened_mods_by_id_.find(mod_id);
    // -1 covers an unknown id, an index the lookup does not reach, and a mod without a place in
    // the order.
    if (it == opened_mods_by_id_.end() || it->second >= mod_order_lookup_.size()) return -1;
    const size_t position = mod_order_lookup_[it->second];
    return position == kNoPosition ? -1 : int64_t(position);
}

size_t ModContext::get_mod_order_index_at(size_t mod_index) const {
    return mod_index < mod_order_lookup_.size() ? mod_order_lookup_[mod_index] : kNoPosition;
}

fs::path ModContext::get_mod_file_path_by_index(size_t mod_index) const {
    return mod_index < opened_mods_.size() ? opened_mods_[mod_index].manifest.mod_root_path : fs::path();
}

std::vector<char> ModContext::get_mod_thumbnail(const std::string& mod_id) const {
    auto it = opened_mods_by_id_.find(mod_id);
    return it == opened_mods_by_id_.end() ? std::vector<char>() : opened_mods_[it->second].thumbnail;
}

Version ModContext::get_mod_version(size_t mod_index) const {
    return mod_index < opened_mods_.size() ? opened_mods_[mod_index].manifest.version : Version{};
}

DependencyStatus ModContext::is_dependency_met(size_t mod_index, const std::string& dependency_id) const {
    if (mod_index >= opened_mods_.size()) return DependencyStatus::NotDeclared;
    const ModManifest& m = opened_mods_[mod_index].manifest;
    auto declared = m.dependencies_by_id.find(dependency_id);
    if (declared == m.dependencies_by_id.end()) return DependencyStatus::NotDeclared;
    // Being opened is not enough: the dependency must be among the loaded mods.
    auto loaded = loaded_mods_by_id_.find(dependency_id);
    if (loaded == loaded_mods_by_id_.end()) return DependencyStatus::NotLoaded;
    const Version& have = opened_mods_[loaded->second].manifest.version;
    // The declared version is a minimum. If 1.2.0 is required, a loaded 1.1.9 is VersionTooOld,
    // while 1.2.0 and 2.0.0 are Met.
    return compare_versions(have, m.dependencies[declared->second].version) < 0 ? DependencyStatus::VersionTooOld
                                                                              : DependencyStatus::Met;
}

bool ModContext::is_mod_auto_enabled(const std::string& mod_id) const { return auto_enabled_mods_.count(mod_id) != 0; }
bool ModContext::is_mod_enabled(const std::string& mod_id) const { return enabled_mods_.count(mod_id) != 0; }

bool ModContext::is_content_runtime_toggleable(ModContentTypeId id) const {
    return id < content_types_.size() && content_types_[id].allow_runtime_toggle;
}

}  // namespace zrv::mods
