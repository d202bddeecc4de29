/*
 * Moves the profile store to and from a JSON file, keeping what other programs changed in that
 * file meanwhile. A load fills the store from the file, its backup or the defaults, then keeps the
 * store's own JSON form as the base for that path. A save builds the same form again and hands
 * base and new document to the journal code, whose callbacks here read the file as it stands and
 * merge the two sets of changes. The bases are shared by path under one mutex, so a load should
 * come before the first save: without a base the merge takes this program's document whole.
 */
#include "zrvinput/controls_file.h"

#include <cstdio>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include "zrv/config/config.h"
#include "zrv/files.h"
#include "zrvinput/profiles.h"

namespace zrvinput {
namespace {

using nlohmann::json;

// A value of the wrong JSON type is skipped, never fatal.
void warn(const std::string& what) { std::fprintf(stderr, "[controls] skipped %s\n", what.c_str()); }

const char* device_name(InputDevice device) {
    return device == InputDevice::Keyboard ? "Keyboard" : "Controller";
}

// Anything but the exact string "Keyboard", a number or null included, reads as Controller.
InputDevice device_from_json(const json& value) {
    return value.is_string() && value.get_ref<const std::string&>() == "Keyboard" ? InputDevice::Keyboard
                                                                                    : InputDevice::Controller;
}

// Gives nullopt for a missing member, a fraction or a number that T can't hold, rather than a
// wrapped value. For int32_t, 3000000000 is above 2147483647 and is refused, while uint32_t takes
// it; -1 is refused for uint32_t.
template <typename T>
std::optional<T> get_integer(const json& object, const char* member) {
    auto it = object.find(member);
    if (it == object.end() || !it->is_number_integer()) {
        return std::nullopt;
    }
    // Unsigned values are compared as uint64_t, because one above the int64_t range would turn
    // negative in the signed comparison below.
    if (it->is_number_unsigned()) {
        auto v = it->get<uint64_t>();
        if (v > static_cast<uint64_t>(std::numeric_limits<T>::max())) {
            return std::nullopt;
        }
        return static_cast<T>(v);
    }
    auto v = it->get<int64_t>();
    if (v < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
        v > static_cast<int64_t>(std::numeric_limits<T>::max())) {
        return std::nullopt;
    }
    return static_cast<T>(v);
}

// A string member, or `fallback` when missing; nullopt when of another type.
std::optional<std::string> get_string(const json& object, const char* member, const std::string& fallback) {
    auto it = object.find(member);
    if (it == object.end()) {
        return fallback;
    }
    if (!it->is_string()) {
        return std::nullopt;
    }
    return it->get<std::string>();
}

json binding_to_json(const InputField& f) {
    return json{{"input_type", static_cast<uint32_t>(f.input_type)}, {"input_id", f.input_id}};
}

// Both members must be there and fit. The type number isn't compared with the known enumerators,
// so an unknown one is carried through unchanged.
std::optional<InputField> binding_from_json(const json& value) {
    if (!value.is_object()) {
        return std::nullopt;
    }
    auto type = get_integer<uint32_t>(value, "input_type");
    auto id = get_integer<int32_t>(value, "input_id");
    if (!type || !id) {
        return std::nullopt;
    }
    return InputField{static_cast<InputType>(*type), *id};
}

// The hash is left out, as identity_from_json computes it again from the other members.
json identity_to_json(const ControllerIdentity& id) {
    return json{{"serial", id.serial},
                {"vendor", id.vendor},
                {"product", id.product},
                {"version", id.version},
                {"crc16", id.crc16}};
}

std::optional<ControllerIdentity> identity_from_json(const json& guid) {
    auto serial = guid.find("serial");
    auto vendor = get_integer<uint32_t>(guid, "vendor");
    auto product = get_integer<uint32_t>(guid, "product");
    auto version = get_integer<uint32_t>(guid, "version");
    auto crc16 = get_integer<uint32_t>(guid, "crc16");
    if (serial == guid.end() || !serial->is_string() || !vendor || !product || !version || !crc16) {
        return std::nullopt;
    }
    ControllerIdentity id;
    id.serial = serial->get<std::string>();
    id.vendor = *vendor;
    id.product = *product;
    id.version = *version;
    id.crc16 = *crc16;
    // Has to come after the four numbers are set, since the hash is made from them. The serial
    // doesn't enter it, so two units of one model share a hash and differ by serial.
    id.hash = hash_controller_identity(id);
    return id;
}

// Checks the size before parsing, so an oversized file isn't read into memory. An empty or
// malformed file gives false.
bool parse_stream(platform::RegularFileStream&& in, json& out) {
    if (!in.is_open() || !in.good() || in.file().size() > zrv::config::kSettingsFileBytes) {
        return false;
    }
    try {
        // Parsed into a local first, so that out keeps its old value when the parser throws.
        json value;
        in >> value;  // text after the first value is not looked at
        out = std::move(value);
        return true;
    } catch (const json::exception&) {
        return false;
    }
}

// Entries are handled one by one, so a bad one costs only itself. Members of the wrong type are
// reported; a missing or empty key or name, or a missing device, skips the entry silently.
void load_profiles(const json& profiles) {
    size_t n = 0;
    for (const json& entry : profiles) {
        std::string where = "profile entry " + std::to_string(n++);
        if (!entry.is_object()) {
            warn(where + ": not an object");
            continue;
        }
        auto key = get_string(entry, "key", "");
        auto name = get_string(entry, "name", "");
        if (!key || !name) {
            warn(where + ": \"key\" or \"name\" is not a string");
            continue;
        }
        auto device_it = entry.find("device");
        bool custom = false;
        if (auto c = entry.find("custom"); c != entry.end()) {
            if (!c->is_boolean()) {
                warn(where + ": \"custom\" is not a boolean");
                continue;
            }
            custom = c->get<bool>();
        }
        if (key->empty() || name->empty() || device_it == entry.end()) {
            continue;
        }
        InputDevice device = device_from_json(*device_it);
        int index = add_profile(*key, *name, device, custom);
        // False here means that the entry has no "mappings" at all, so the whole profile gets the
        // defaults. Gaps inside a "mappings" that is there have been filled input by input.
        if (!read_profile_mappings(entry, index, device, "mappings")) {
            apply_default_bindings(index, device);
        }
    }
}

// Needs the profiles loaded first: the file names a profile by key, which is turned into a store
// index here. A record whose key matches no profile is dropped without a warning.
void load_controllers(const json& controllers) {
    size_t n = 0;
    for (const json& entry : controllers) {
        std::string where = "controller entry " + std::to_string(n++);
        if (!entry.is_object()) {
            warn(where + ": not an object");
            continue;
        }
        auto guid = entry.find("guid");
        auto profile_key = entry.find("profile");
        if (guid == entry.end() || !guid->is_object() || profile_key == entry.end() || !profile_key->is_string()) {
            warn(where + ": no usable \"guid\" or \"profile\"");
            continue;
        }
        int profile = find_profile_by_key(profile_key->get<std::string>());
        if (profile < 0) {
            continue;
        }
        auto identity = identity_from_json(*guid);
        if (!identity) {
            warn(where + ": \"guid\" lacks a member or holds the wrong type");
            continue;
        }
        set_controller_profile(*identity, profile);
    }
}

}  // namespace

namespace {

// The file, else its backup, parsed. refused gets "<path>: <reason>" for
// each of the two that is there but can't be read; unread is true when one
// couldn't be opened for a passing cause, and nothing is read then.
bool read_file_or_backup(const std::filesystem::path& path, json& out, std::string& refused, bool& unread) {
    platform::RegularFileStream in = zrv::open_input_file_or_backup(path, std::ios_base::binary, &refused);
    unread = in.file().passing();
    // Tested before any parsing: a file that can't be opened just now must not be mistaken for a
    // damaged one and replaced by older content or defaults.
    if (unread) return false;
    if (parse_stream(std::move(in), out)) return true;
    // Reached when what was opened didn't parse, so that a damaged file can still be replaced by
    // its backup.
    platform::RegularFileStream backup = zrv::open_backup_input_file(path);
    if (backup.file().passing()) {
        unread = true;
        refused += (refused.empty() ? "" : "; ") + zrv::backup_path(path).string() + ": " +
                   backup.file().reason();
        return false;
    }
    return parse_stream(std::move(backup), out);
}

}  // namespace

// There are three outcomes: true with out filled; false with passing empty, when there is nothing
// usable and defaults are in order; false with passing holding the reason, when the file may be
// readable later and should be left alone. passing may be null, but the caller then can't tell the
// last two apart.
bool read_json_file(const std::filesystem::path& path, json& out, std::string* passing) {
    if (passing != nullptr) passing->clear();
    std::string refused;
    bool unread = false;
    const bool read = read_file_or_backup(path, out, refused, unread);
    if (unread) {
        if (passing != nullptr) *passing = refused;
        std::fprintf(stderr, "[controls] %s; not read, and left as it is\n", refused.c_str());
    } else if (!refused.empty()) {
        std::fprintf(stderr, "[controls] %s; %s\n", refused.c_str(),
                     read ? "read its backup copy instead" : "using the defaults");
    }
    return read;
}

bool write_json_file(const std::filesystem::path& path, const json& value) {
    // Text the file can't hold as UTF-8 (a controller's serial) is replaced
    // rather than failing the whole write.
    std::string failure;
    if (zrv::replace_file_contents(path, value.dump(4, ' ', false, json::error_handler_t::replace), &failure)) {
        zrv::config::report_saved(path);
        return true;
    }
    zrv::config::report_failed_save("controls", path, failure);
    return false;
}

// Writes only the slots that the list covers. With one default, slot 0 is set and slot 1 keeps
// what it held.
void copy_default_bindings(int profile, GameInput input, const std::vector<InputField>& defaults) {
    for (int slot = 0; slot < 2 && slot < static_cast<int>(defaults.size()); slot++) {
        set_input_binding(profile, input, slot, defaults[slot]);
    }
}

// False is returned only when object isn't an object or lacks the member, and the profile is then
// untouched. Otherwise the result is true, and each input without an array of its own gets its
// defaults.
bool read_profile_mappings(const json& object, int profile, InputDevice device, const std::string& member) {
    if (!object.is_object()) {
        return false;
    }
    auto it = object.find(member);
    if (it == object.end()) {
        return false;
    }
    const json& mappings = *it;
    for (int i = 0; i < num_game_inputs; i++) {
        auto input = static_cast<GameInput>(i);
        const std::string& name = get_input_enum_name(input);
        auto entry = mappings.is_object() ? mappings.find(name) : mappings.end();
        if (!mappings.is_object() || entry == mappings.end() || !entry->is_array()) {
            copy_default_bindings(profile, input, get_default_mappings(device, input));
            continue;
        }
        // Entries past the second are ignored. A short array or an unusable element leaves the
        // slot as it was, so an empty array doesn't clear an input.
        for (size_t slot = 0; slot < 2 && slot < entry->size(); slot++) {
            if (auto binding = binding_from_json((*entry)[slot])) {
                set_input_binding(profile, input, static_cast<int>(slot), *binding);
            } else {
                warn(member + "." + name + "[" + std::to_string(slot) + "]: not a binding object");
            }
        }
    }
    return true;
}

// Both slots are written even when empty, as type 0 and id 0. That keeps a cleared input cleared:
// the reader finds an array and stores the empty bindings, whereas a missing input would get its
// defaults back.
void write_input_mappings(json& mappings, int profile, GameInput input) {
    mappings[get_input_enum_name(input)] =
        json::array({binding_to_json(get_input_binding(profile, input, 0)),
                     binding_to_json(get_input_binding(profile, input, 1))});
}

namespace {

// controls.json as this program last read or wrote it, by path; the
// defaults for a file that couldn't be read for a passing cause, so that
// only later changes go over it.
struct FileDocuments {
    std::mutex mutex;
    std::map<std::filesystem::path, json> by_path;
    // Files whose last load couldn't read them: their document is the
    // defaults, so a file that can't take changes alone is not written.
    std::set<std::filesystem::path> unread;
};

// Allocated once and not destroyed, so a save made while static objects are being torn down still
// finds it.
FileDocuments& file_documents() {
    static FileDocuments* documents = new FileDocuments;
    return *documents;
}

// Builds the file's content from the store, with the profiles in index order. The same function
// makes the base after a load and the document of a save, so a difference between the two is a
// change made in the store.
json controls_document() {
    json profiles = json::array();
    for (int p = 0, n = get_profile_count(); p < n; p++) {
        InputProfile profile = get_profile(p);
        json mappings = json::object();
        for (int i = 0; i < num_game_inputs; i++) {
            write_input_mappings(mappings, p, static_cast<GameInput>(i));
        }
        profiles.push_back(json{{"key", profile.key},
                                {"name", profile.name},
                                {"device", device_name(profile.device)},
                                {"custom", profile.custom},
                                {"mappings", std::move(mappings)}});
    }
    json controllers = json::array();
    for (int c = 0, n = get_controller_count(); c < n; c++) {
        KnownController record = get_known_controller(c);
        // The profile is written by key, because its index holds only for this store. The record's
        // index must be in the store, or get_profile throws.
        controllers.push_back(json{{"guid", identity_to_json(record.identity)},
                                   {"profile", get_profile(record.profile).key}});
    }
    return json{{"version", controls_file_version},
                {"profiles", std::move(profiles)},
                {"controllers", std::move(controllers)}};
}

using ElementKey = std::optional<std::string> (*)(const json& element);

std::optional<std::string> profile_key(const json& element) {
    if (auto key = element.is_object() ? element.find("key") : element.end();
        element.is_object() && key != element.end() && key->is_string()) {
        return key->get<std::string>();
    }
    return std::nullopt;
}

std::optional<std::string> controller_key(const json& element) {
    if (auto guid = element.is_object() ? element.find("guid") : element.end();
        element.is_object() && guid != element.end()) {
        // The whole identity serves as the key, serial included. The JSON library keeps object
        // members sorted by name, so the order in which a file lists them doesn't matter, but one
        // differing or additional member makes another controller.
        return guid->dump();
    }
    return std::nullopt;
}

// An array's keyed objects as an object by key; an element without a key is
// left out. A key held twice is read as the reader reads it: the first
// entry's fields, the bindings of the last.
json by_key(const json& array, ElementKey key) {
    json members = json::object();
    if (!array.is_array()) return members;
    for (const json& element : array) {
        std::optional<std::string> k = key(element);
        if (!k) continue;
        // For two entries with key "a", the first named X with bindings M1 and the second named Y
        // with bindings M2, the result is X with M2.
        if (!members.contains(*k)) {
            members[*k] = element;
        } else if (element.contains("mappings")) {
            members[*k]["mappings"] = element["mappings"];
        }
    }
    return members;
}

// The merge of a list whose elements are kept by key (profiles by their key,
// controllers by their identity), each element held on both sides merged on
// its own. No program removes or reorders an element, so every one of either
// side is kept, in this program's order (the index order, built-in profiles
// first); each that only the file holds, an element without a key among
// them, stays just after the element before it in the file that this program
// holds (first when none).
json merge_keyed(const json& current, const json& base, const json& mine, ElementKey key) {
    // Without a list on both sides there is nothing to pair up, and this program's value stands.
    if (!current.is_array() || !mine.is_array()) return mine;
    const json now = by_key(current, key), was = by_key(base, key), ours = by_key(mine, key);
    auto merged = [&](const std::string& k) -> json {
        if (!now.contains(k)) return ours[k];
        // An element that both sides hold but the base lacks is merged against null.
        return zrv::config::merge_json_changes(now[k], was.contains(k) ? was[k] : json(), ours[k]);
    };
    // The pointers below refer to elements of current and now. Both are constant and outlive the
    // maps, so the pointers stay valid until the list is built.
    std::map<std::string, std::vector<const json*>> after;  // by the element of ours they follow in the file
    std::vector<const json*> leading;
    std::optional<std::string> anchor;
    std::set<std::string> seen;
    // Sorts the elements that only the file holds by the last shared element before them. With x,
    // A, y, B in the file and A, C, B in this program, x is leading and y follows A, so the list
    // becomes x, A, y, C, B.
    for (const json& element : current) {
        std::optional<std::string> k = key(element);
        if (k && ours.contains(*k)) {
            anchor = *k;
            continue;
        }
        // A key repeated in the file is kept once, at its first place, with the combined value
        // from by_key. Elements without a key are all kept as they are.
        if (k && !seen.insert(*k).second) continue;
        const json* kept = k ? &now[*k] : &element;
        (anchor ? after[*anchor] : leading).push_back(kept);
    }
    json list = json::array();
    for (const json* element : leading) list.push_back(*element);
    std::set<std::string> taken;
    for (const json& element : mine) {
        std::optional<std::string> k = key(element);
        // An element of ours that has no key or repeats one is left out.
        if (!k || !taken.insert(*k).second) continue;
        list.push_back(merged(*k));
        if (auto it = after.find(*k); it != after.end()) {
            for (const json* following : it->second) list.push_back(*following);
        }
    }
    return list;
}

json merge_controls(const json& current, const json& base, const json& mine) {
    // A file in the older form has no lists to merge with, and without a base there is no telling
    // which side changed what. Both cases take this program's document whole.
    if (!current.is_object() || !current.contains("version") || !base.is_object()) return mine;
    json merged = zrv::config::merge_json_changes(current, base, mine);
    // Static because the lambda returns a reference to it. A missing list is read as null, which
    // by_key turns into no elements.
    static const json none;
    auto member = [](const json& document, const char* name) -> const json& {
        auto it = document.is_object() ? document.find(name) : document.end();
        return document.is_object() && it != document.end() ? *it : none;
    };
    if (merged.is_object()) {
        // Replaces whatever the general merge made of the two lists, which must be paired by key
        // and not by position. The other members keep the general result.
        merged["profiles"] = merge_keyed(member(current, "profiles"), member(base, "profiles"),
                                         member(mine, "profiles"), profile_key);
        merged["controllers"] = merge_keyed(member(current, "controllers"), member(base, "controllers"),
                                            member(mine, "controllers"), controller_key);
    }
    return merged;
}

// False when the file couldn't be opened for a passing cause.
bool load_controls_file(const std::filesystem::path& path);

}  // namespace

// The base is taken from the store after loading, not from the file's text, so entries that the
// loader skipped or filled in don't count as changes at the next save. The lock is taken after the
// file work is done.
void load_controls_config(const std::filesystem::path& path) {
    const bool read = load_controls_file(path);
    FileDocuments& documents = file_documents();
    std::lock_guard lock(documents.mutex);
    documents.by_path[path] = controls_document();
    if (read) {
        documents.unread.erase(path);
    } else {
        documents.unread.insert(path);
    }
}

namespace {

// A save of the controls: data holds its document and whether the file was
// unread when the base was taken.
zrv::config::JournalKind controls_kind() {
    using zrv::config::KindRead;
    zrv::config::JournalKind kind;
    // An empty string means that the data is acceptable. The flag has to be there, since merge
    // decides by it whether an older-form file may be overwritten.
    kind.check = [](const json& data) -> std::string {
        auto unread = data.find("unread_base");
        return unread != data.end() && unread->is_boolean() ? "" : "its \"unread_base\" is not true or false";
    };
    kind.read = [](const std::filesystem::path& path, const json&) {
        KindRead read;
        std::string refused;
        bool unread = false;
        const bool readable = read_file_or_backup(path, read.document, refused, unread);
        // Keeps two failures apart. A file that can't be opened for the moment gives NotNow and a
        // reported failure; one with no usable content gives Unusable, for which merge supplies
        // the whole document.
        if (unread) {
            zrv::config::report_failed_save("controls", path, "what it holds can't be read first (" + refused + ")");
            read.state = KindRead::State::NotNow;
        } else {
            read.state = readable ? KindRead::State::Read : KindRead::State::Unusable;
        }
        return read;
    };
    // Returns what is to be written, or nullopt to leave the file alone.
    kind.merge = [](const std::filesystem::path& path, const KindRead& current, const json& base,
                    const json& data) -> std::optional<json> {
        const json document = data.value("document", json());
        if (current.state != KindRead::State::Read) return document;
        // The older form takes no changes alone, and the defaults would go
        // over what it holds, until a load reads it.
        if (data.value("unread_base", false) &&
            (!current.document.is_object() || !current.document.contains("version"))) {
            zrv::config::report_failed_save("controls", path,
                                            "it wasn't read at the start, and its older form can't take only the "
                                            "changes made since");
            return std::nullopt;
        }
        return merge_controls(current.document, base, document);
    };
    kind.write = write_json_file;
    return kind;
}

}  // namespace

void register_controls_journal() {
    // A function-local static is initialised once, even with several threads calling, so load and
    // save can both call this freely. The comma expression only gives the static its value.
    static const bool registered = (zrv::config::register_journal_kind("controls", controls_kind()), true);
    (void)registered;
}

bool save_controls_config(const std::filesystem::path& path) {
    const json document = controls_document();
    FileDocuments& documents = file_documents();
    json base;
    bool unread_base = false;
    {
        std::lock_guard lock(documents.mutex);
        if (auto it = documents.by_path.find(path); it != documents.by_path.end()) base = it->second;
        unread_base = documents.unread.count(path) != 0;
    }
    // Over the file as it stands: another program's changes stay.
    register_controls_journal();
    const bool written = zrv::config::save_changes(path, base, "controls",
                                                   {{"document", document}, {"unread_base", unread_base}});
    if (written) {
        std::lock_guard lock(documents.mutex);
        // The new base is this program's document, not the merged file. Another program's
        // additions therefore aren't in the base, and the next merge sees them as the file's own
        // and keeps them.
        documents.by_path[path] = document;
    }
    return written;
}

namespace {

bool load_controls_file(const std::filesystem::path& path) {
    // Comes first, because both the defaults and the older form write into the two single-player
    // profiles, whose indices are fetched next.
    create_builtin_profiles();
    const int keyboard_sp = get_sp_keyboard_profile_index();
    const int controller_sp = get_sp_controller_profile_index();

    // Journals other programs left are written first, or while another
    // program holds the lock, taken in memory.
    register_controls_journal();
    const bool rolled = zrv::config::roll_journals_forward(path);
    json root;
    std::string passing;
    bool read = read_json_file(path, root, &passing);
    // Skipped after a passing failure, as journals merged over nothing would hide that the file
    // itself wasn't read. Otherwise a result that isn't null counts as read, even when there was
    // no usable file.
    if (!rolled && passing.empty()) {
        json merged = zrv::config::with_journals(path, read ? root : json(), read);
        if (!merged.is_null()) {
            root = std::move(merged);
            read = true;
        }
    }
    if (!read) {
        apply_default_bindings(keyboard_sp, InputDevice::Keyboard);
        apply_default_bindings(controller_sp, InputDevice::Controller);
        // A missing or damaged file counts as loaded, so later saves may write it. Only a passing
        // failure returns false and gets the path marked as unread.
        return passing.empty();
    }

    // Only the presence of "version" is tested, not its value. A root that isn't an object also
    // comes here, where both reads fail and both profiles get the defaults.
    if (!root.is_object() || !root.contains("version")) {
        // The older form: the two single-player profiles only.
        if (!read_profile_mappings(root, keyboard_sp, InputDevice::Keyboard, "keyboard")) {
            apply_default_bindings(keyboard_sp, InputDevice::Keyboard);
        }
        if (!read_profile_mappings(root, controller_sp, InputDevice::Controller, "controller")) {
            apply_default_bindings(controller_sp, InputDevice::Controller);
        }
        return true;
    }

    auto profiles = root.find("profiles");
    if (profiles == root.end() || !profiles->is_array()) {
        return true;
    }
    // Must come before the controllers, whose records are resolved against the profiles in the
    // store.
    load_profiles(*profiles);

    auto controllers = root.find("controllers");
    if (controllers == root.end() || !controllers->is_array()) {
        return true;
    }
    load_controllers(*controllers);
    return true;
}

}  // namespace

}  // namespace zrvinput
