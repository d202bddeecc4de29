/*
 * Installs mods in two stages, so that a user can still be asked before anything is replaced.
 * Starting an installation examines the picked files, puts each accepted one beside its target
 * under a ".new" name, and fills a ModInstallation with the mods and the error messages. Finishing
 * then renames the staged files into place, and cancelling deletes them; both work from the paths
 * recorded in that object. A picked mod or texture pack is copied directly, while another archive
 * is unpacked into a work folder first and its packages are examined one by one.
 */
#include "zrvui/menus/mod_installation.h"

#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <fstream>

#include "zrv/mods/manifest.h"
#include "zrv/mods/mod_files.h"
#include "zrv/mods/mods.h"

namespace zrvui {

namespace fs = std::filesystem;

namespace {

// Real texture packs run to a few GiB; an archive beyond these is refused.
constexpr uint64_t default_entry_limit = 8ull << 30;
// Counted over the package and library entries unpacked from one archive, whereas the limit above
// holds for a single entry.
constexpr uint64_t default_total_limit = 16ull << 30;
constexpr size_t max_entry_name = 1023;

std::atomic<uint64_t> entry_limit{default_entry_limit};
std::atomic<uint64_t> total_limit{default_total_limit};

const fs::path mod_extension = ".zrm";
const fs::path pack_extension = ".dlz";
const fs::path library_extension = ".so";

// Appends to the whole name instead of replacing the extension: "a.zrm" becomes "a.zrm.new". The
// result stays in the target's folder, so the commit is a plain rename, and its extension is no
// longer that of a package.
fs::path with_suffix(const fs::path& target, const char* suffix) { return fs::path(target.string() + suffix); }
fs::path staging_name(const fs::path& target) { return with_suffix(target, ".new"); }
fs::path backup_name(const fs::path& target) { return with_suffix(target, ".old"); }
std::string file_name(const fs::path& path) { return path.filename().string(); }

bool path_exists(const fs::path& path) {
    std::error_code ec;
    // Looks at the link itself, so a symlink whose destination is gone still counts as existing. A
    // failed lookup counts as absent.
    return fs::exists(fs::symlink_status(path, ec));
}
void remove_quietly(const fs::path& path) {
    // The error code is dropped and nothing is thrown; a file that is already gone is no problem
    // for the callers.
    std::error_code ec;
    fs::remove(path, ec);
}

bool is_package(const fs::path& path) {
    // The comparison is case-sensitive, so "a.ZRM" is not taken for a package.
    return path.extension() == mod_extension || path.extension() == pack_extension;
}

// "dlr.json" at the archive's root, in any letter case.
bool has_pack_manifest(const zrv::mods::ZipModFileHandle& handle) {
    for (const std::string& name : handle.get_archive().names()) {
        // Eight is the length of "dlr.json". Since whole names are compared, one inside a folder,
        // such as "x/dlr.json" with ten characters, does not match.
        if (name.size() != 8) continue;
        std::string lower = name;
        // tolower is undefined for negative values other than EOF, which a plain char above 127
        // can be; hence the cast.
        for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
        if (lower == "dlr.json") return true;
    }
    return false;
}

// What a package is: a mod by its manifest, a texture pack, or neither,
// and then why.
struct Examined {
    bool valid = false;
    ModInstallation::Mod mod;
    std::string why;
};

// The extension and the pack's id come from target, not from the opened file, because a file
// unpacked from an archive has only a number for a name at this point. A mod.json decides alone:
// if it fails to parse, the package is invalid even when dlr.json is there too. A texture pack
// without mod.json takes its id and display name from the file name, "forest.dlz" giving "forest",
// and its version from the caller.
Examined examine(zrv::mods::ZipModFileHandle& handle, const fs::path& target, const zrv::Version& pack_version) {
    Examined result;
    bool exists_in = false;
    const std::vector<char> manifest_bytes = handle.read_file("mod.json", exists_in, zrv::mods::kMaxManifestSize);
    if (exists_in) {
        zrv::mods::ModManifest manifest;
        std::string param;
        const zrv::mods::ModOpenError error = zrv::mods::parse_manifest(manifest, manifest_bytes, param, nullptr);
        if (error == zrv::mods::ModOpenError::Good) {
            result.valid = true;
            result.mod.mod_id = manifest.mod_id;
            result.mod.display_name = manifest.display_name;
            result.mod.mod_version = manifest.version;
        } else {
            result.why = "its mod.json: " + zrv::mods::error_to_string(error);
            if (!param.empty()) result.why += " (" + param + ")";
        }
    } else if (target.extension() == pack_extension && has_pack_manifest(handle)) {
        result.valid = true;
        result.mod.mod_id = target.stem().string();
        result.mod.display_name = result.mod.mod_id;
        result.mod.mod_version = pack_version;
    } else {
        result.why = target.extension() == pack_extension ? "it holds neither mod.json nor dlr.json at its root"
                                                          : "it holds no mod.json at its root";
    }
    return result;
}

// A refusal's message takes no more than its own words; why goes to the console.
void say_why(const std::string& message, const std::string& why) {
    if (!why.empty()) std::printf("%s: %s\n", message.c_str(), why.c_str());
}

// The reason text when the mod is listed as unsupported, else empty.
std::string unsupported_reason(const ModInstallation::Mod& mod) {
    // Asks with both id and version, so a mod can be refused in one version and accepted in
    // another.
    if (!zrv::mods::is_mod_version_unsupported(mod.mod_id, mod.mod_version)) return {};
    return zrv::mods::get_mod_error_text(zrv::mods::get_unsupported_mod_reason(mod.mod_id));
}

void install_package(const fs::path& path, ModInstallation& installation) {
    // Only the file name is kept, so the package lands directly in the mods folder wherever it was
    // picked from.
    const fs::path target = zrv::mods::get_mods_folder_path() / path.filename();
    zrv::mods::ModOpenError error;
    zrv::mods::ZipModFileHandle handle(path, error);
    Examined found = examine(handle, target, zrv::Version{0, 0, 0, ""});
    if (std::string reason = unsupported_reason(found.mod); !reason.empty()) {
        installation.errors.push_back("Ignoring " + file_name(path) + " for installation. " + reason);
        return;
    }
    if (!found.valid) {
        installation.errors.push_back(path.string() + " is not a mod.");
        say_why(path.string() + " is not a mod", found.why);
        // This package stages nothing, so a staging file left under the same name is cleared as
        // well.
        remove_quietly(staging_name(target));
        return;
    }
    std::error_code ec;
    // copy_file without options does not overwrite. If two picked files share a name, such as one
    // "x.zrm" from each of two folders, the second finds the staging name taken and gets the
    // error.
    if (!fs::copy_file(path, staging_name(target), ec)) {
        installation.errors.push_back("Unable to install " + file_name(path) + " to mod directory.");
        return;
    }
    // Looks at the final target, not the staging file just written. The target itself stays
    // untouched until the commit.
    found.mod.needs_overwrite_confirmation = path_exists(target);
    found.mod.mod_path = target;
    installation.mods.push_back(std::move(found.mod));
}

// An entry's place in the mods folder; false for a name that would leave it
// ("\" separates folders as "/" does).
bool entry_target(std::string name, const fs::path& folder, fs::path& target) {
    // Cut before the checks below, so that they judge the very name that is used.
    if (name.size() > max_entry_name) name.resize(max_entry_name);
    for (char& c : name)
        if (c == '\\') c = '/';
    // An absolute path would replace the folder in the join below instead of extending it.
    if (name.empty() || name.front() == '/') return false;
    // Refuses names that begin with a drive, such as "C:x.zrm".
    if (name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':') return false;
    // Walks the parts between slashes and refuses one that is exactly "..". "packs/../x.zrm" fails
    // at its second part, while "a..b.zrm" passes because the dots are only a piece of its name.
    // For the last part end is the name's size, so start becomes size + 1 and the loop stops.
    for (size_t start = 0; start <= name.size();) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    // The name's bytes are taken as UTF-8.
    target = folder / fs::path(std::u8string(name.begin(), name.end()));
    return true;
}

// A folder of the mods folder that holds an archive's files until all are in.
fs::path make_work_folder(const fs::path& folder) {
    // Shared by all calls in the process; together with the process id it gives names such as
    // ".installing-4211-0", so neither two calls nor two running processes pick the same folder.
    static std::atomic<uint32_t> counter{0};
    for (int attempt = 0; attempt < 100; attempt++) {
        const fs::path work =
            folder / (".installing-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::error_code ec;
        // create_directory returns false for a folder that already exists, so a leftover one is
        // never reused and the next number is tried. After 100 failures the caller gets an empty
        // path.
        if (fs::create_directory(work, ec)) return work;
    }
    return {};
}

// Streams the entry into a new file; false leaves no file.
bool extract(const platform::ZipArchive& archive, const platform::ZipArchive::Entry& entry, const fs::path& to) {
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    // The callback reports the stream's state after each chunk, so a failed write, on a full disk
    // for example, is passed back to the reader.
    const bool read = archive.read_chunks(entry, [&out](const uint8_t* data, size_t size) {
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
        return bool(out);
    });
    // Closing flushes what is still buffered and can fail itself, so the stream is checked only
    // afterwards.
    out.close();
    if (!read || !out) {
        remove_quietly(to);
        return false;
    }
    return true;
}

// Works in two passes. The first unpacks and examines the entries inside the work folder; the
// second moves the accepted files to their staging names. Until the second pass nothing lies
// beside the targets, so a refusal on size only has to delete the work folder.
void install_archive(const fs::path& path, zrv::mods::ZipModFileHandle& handle, ModInstallation& installation) {
    const fs::path folder = zrv::mods::get_mods_folder_path();
    const std::string archive_name = file_name(path);
    const std::string failed = "Failed to install " + archive_name + " to mod directory.";
    const platform::ZipArchive& archive = handle.get_archive();
    const fs::path work = make_work_folder(folder);
    if (work.empty()) {
        installation.errors.push_back("Unable to write to mod directory.");
        return;
    }

    struct Staged {
        fs::path work_file;
        fs::path target;
    };
    std::vector<ModInstallation::Mod> mods;
    std::vector<Staged> staged_mods, staged_libraries;
    std::vector<std::string> errors;
    bool found_mods = false, refused = false;
    // Index in mods of the first accepted ".zrm", the one that takes the archive's libraries; -1
    // while there is none. With no owner the libraries are not installed and go away with the work
    // folder.
    int owner = -1;
    uint64_t written = 0;
    size_t index = 0;
    for (const std::string& name : archive.names()) {
        const platform::ZipArchive::Entry* entry = archive.find(name);
        fs::path target;
        // Names that would leave the mods folder are passed over without a message.
        if (entry == nullptr || !entry_target(name, folder, target)) continue;
        const bool mod_entry = is_package(target), library = target.extension() == library_extension;
        // A link is written as nothing.
        if ((!mod_entry && !library) || entry->symlink) continue;
        // Set before the entry is checked, so an archive whose only mod is broken reports that mod
        // and not "No mods found" as well.
        if (mod_entry) found_mods = true;
        // Subtracting instead of adding avoids overflow with a huge declared size. With a total of
        // 16 GiB and 12 GiB written, a 5 GiB entry passes its own limit of 8 but exceeds the 4
        // left, and the whole archive is refused.
        if (entry->uncompressedSize > entry_limit || entry->uncompressedSize > total_limit - written) {
            refused = true;
            break;
        }
        // Numbered, so entries with the same file name in different folders do not collide in the
        // flat work folder.
        const fs::path work_file = work / std::to_string(index++);
        std::error_code ec;
        // Subfolders are not created: an entry "sub/x.zrm" needs "sub" to be in the mods folder
        // already.
        if (!fs::is_directory(target.parent_path(), ec)) {
            errors.push_back(mod_entry ? "Unable to write to mod directory." : failed);
            continue;
        }
        if (!extract(archive, *entry, work_file)) {
            errors.push_back(failed);
            continue;
        }
        // Stays counted even if the package turns out invalid below and its file is deleted.
        written += entry->uncompressedSize;
        if (library) {
            staged_libraries.push_back({work_file, target});
            continue;
        }
        const std::string entry_name = file_name(target);
        const std::string invalid = "Invalid mod (" + entry_name + ") in " + archive_name + ".";
        zrv::mods::ModOpenError error;
        Examined found;
        {
            // The inner scope closes the handle before the file is removed or renamed.
            zrv::mods::ZipModFileHandle staged(work_file, error);
            if (error == zrv::mods::ModOpenError::Good) found = examine(staged, target, zrv::Version{-1, -1, -1, ""});
        }
        if (error != zrv::mods::ModOpenError::Good) {
            errors.push_back(invalid);
            remove_quietly(work_file);
            continue;
        }
        std::string reason = unsupported_reason(found.mod);
        if (!reason.empty() || !found.valid) {
            errors.push_back(reason.empty() ? invalid
                                            : "Ignoring " + entry_name + " for installation. " + reason);
            // Drops the final full stop, since say_why continues the sentence with a colon.
            if (reason.empty()) say_why(invalid.substr(0, invalid.size() - 1), found.why);
            remove_quietly(work_file);
            continue;
        }
        found.mod.needs_overwrite_confirmation = path_exists(target);
        found.mod.mod_path = target;
        // Taken before the push, when the size is the index this mod is about to get. If a ".dlz"
        // came first and this ".zrm" second, owner becomes 1.
        if (owner < 0 && target.extension() == mod_extension) owner = int(mods.size());
        mods.push_back(std::move(found.mod));
        // Pushed together with mods, so the same index names a mod and its file in the second
        // pass.
        staged_mods.push_back({work_file, target});
    }

    std::error_code ec;
    if (refused) {
        // The messages gathered so far are dropped too; the user sees only that the archive is too
        // large.
        fs::remove_all(work, ec);
        installation.errors.push_back(archive_name + " is too large to install.");
        return;
    }
    // Every file is in: each takes its staging name beside its target.
    auto place = [&](const Staged& file) {
        std::error_code rename_error;
        fs::rename(file.work_file, staging_name(file.target), rename_error);
        if (rename_error) errors.push_back("Unable to write to mod directory.");
        return !rename_error;
    };
    for (size_t i = 0; i < mods.size(); i++) {
        // A mod that cannot be staged is left out of the result, so no later commit looks for its
        // file. If it is the owner, the libraries are left out with it.
        if (!place(staged_mods[i])) continue;
        if (int(i) == owner) {
            for (const Staged& file : staged_libraries) {
                if (!place(file)) continue;
                mods[i].additional_files.push_back(file.target);
                // Replacing an existing library needs the user's consent just as replacing the mod
                // does.
                if (path_exists(file.target)) mods[i].needs_overwrite_confirmation = true;
            }
        }
        installation.mods.push_back(std::move(mods[i]));
    }
    // Takes away whatever was not moved out, such as libraries without an owner.
    fs::remove_all(work, ec);
    installation.errors.insert(installation.errors.end(), errors.begin(), errors.end());
    if (!found_mods) installation.errors.push_back("No mods found in " + archive_name + ".");
}

}  // namespace

void set_install_limits_for_testing(uint64_t per_entry, uint64_t total) {
    // Zero brings back the default for that limit.
    entry_limit = per_entry != 0 ? per_entry : default_entry_limit;
    total_limit = total != 0 ? total : default_total_limit;
}

void start_mod_installation(const std::vector<fs::path>& file_paths, ModInstallation& installation) {
    // Drops the results of an earlier run; staging files that run left on disk are not touched
    // here.
    installation = ModInstallation{};
    // All paths are checked before one is staged, so a single loose library refuses the whole
    // selection and leaves nothing to clean up.
    for (const fs::path& path : file_paths) {
        if (path.extension() == library_extension) {
            installation.errors.push_back(
                "The provided mod(s) must be installed without extracting the ZIP file(s). Please install the mod "
                "ZIP file(s) directly.");
            return;
        }
    }
    for (const fs::path& path : file_paths) {
        zrv::mods::ModOpenError error;
        std::error_code ec;
        // A folder is no zip archive.
        if (!fs::is_regular_file(path, ec)) {
            installation.errors.push_back(file_name(path) + " is not a valid zip or mod.");
            continue;
        }
        zrv::mods::ZipModFileHandle handle(path, error);
        if (error != zrv::mods::ModOpenError::Good) {
            installation.errors.push_back(file_name(path) + " is not a valid zip or mod.");
            continue;
        }
        // The picked file's own extension decides: a package is installed whole, and another
        // readable zip is searched for packages inside.
        if (is_package(path)) install_package(path, installation);
        else install_archive(path, handle, installation);
    }
}

// Swaps one staged file in by renames: the present target moves to ".old", the staged file takes
// its place, and the backup is deleted last. If the second rename fails, the backup is moved back.
// Either failure deletes the staged file and adds one message.
void commit_installed_file(std::vector<std::string>& errors, const fs::path& target) {
    const fs::path staged = staging_name(target), backup = backup_name(target);
    const std::string failed = "Unable to rename " + file_name(target) + ".";
    std::error_code ec;
    bool backed_up = false;
    if (path_exists(target)) {
        // An old backup would be in the way of the rename when it is a folder; a file there is
        // about to be replaced in any case.
        remove_quietly(backup);
        fs::rename(target, backup, ec);
        if (ec) {
            remove_quietly(staged);
            errors.push_back(failed);
            return;
        }
        backed_up = true;
    }
    fs::rename(staged, target, ec);
    if (ec) {
        remove_quietly(staged);
        // Only the backup this commit made: an older ".old" stays where it is.
        if (backed_up) fs::rename(backup, target, ec);
        errors.push_back(failed);
        return;
    }
    remove_quietly(backup);
}

void finish_mod_installation(const ModInstallation& installation, std::vector<std::string>& errors) {
    errors.clear();
    for (const ModInstallation::Mod& mod : installation.mods) {
        // A failure is recorded and the loop goes on, so the remaining mods and libraries are
        // still put in place.
        commit_installed_file(errors, mod.mod_path);
        for (const fs::path& file : mod.additional_files) commit_installed_file(errors, file);
    }
}

void cancel_mod_installation(const ModInstallation& installation, std::vector<std::string>& errors) {
    errors.clear();
    for (const ModInstallation::Mod& mod : installation.mods) {
        // Only staging names are deleted, so the installed files stay as they were. Failed
        // deletions are not reported.
        remove_quietly(staging_name(mod.mod_path));
        for (const fs::path& file : mod.additional_files) remove_quietly(staging_name(file));
    }
}

}  // namespace zrvui
