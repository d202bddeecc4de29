// The journals of saves left for another program to write.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>

#include "config_internal.h"
#include "platform/files.h"
#include "platform/new_file.h"
#include "zrv/files.h"

namespace zrv::config {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSuffix = ".journal";
// "." and 32 hex digits: the order, then the writer.
constexpr size_t kOrderLength = 1 + 32;

// Both numbers are padded to 16 digits, so names sort as their orders do and find_journals can cut
// them at fixed places. Order 2 and writer 0x2a00000001 give ".0000000000000002", then
// "0000002a00000001", then ".journal".
std::string journal_suffix(uint64_t order, uint64_t writer) {
    char text[kOrderLength + 1];
    std::snprintf(text, sizeof text, ".%016" PRIx64 "%016" PRIx64, order, writer);
    return std::string(text) + std::string(kSuffix);
}

// Takes lowercase digits only, as journal_suffix writes them: "1f" gives 1, then 1 * 16 + 15 = 31.
// Callers pass 16 digits, which just fill 64 bits, so the value can't overflow.
bool parse_hex(std::string_view text, uint64_t& value) {
    value = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            value = value * 16 + uint64_t(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            value = value * 16 + uint64_t(c - 'a' + 10);
        } else {
            return false;
        }
    }
    return true;
}

// The text of a file of /proc, or nothing.
std::string proc_text(const char* name) {
    // Files of /proc report no useful size, so the text is read through to its end; one that can't
    // be opened gives an empty text.
    std::ifstream in(name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The hash parameter lets calls be chained: passing the hash of one text as the start for the next
// gives the hash of both joined.
uint64_t fnv1a(std::string_view text, uint64_t hash = 1469598103934665603ull) {
    for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

}  // namespace

uint64_t this_writer() {
    // The process (high half) and when it started, in this boot: a pid taken
    // again by a later process, or after a restart, is another writer.
    static std::atomic<uint64_t> cached{0};
    // The pid is asked for on every call, because a forked child inherits the cached value and
    // must not pass for its parent.
    const uint32_t pid = uint32_t(::getpid());
    uint64_t writer = cached.load();
    if (writer != 0 && uint32_t(writer >> 32) == pid) return writer;
    const std::string stat = proc_text("/proc/self/stat");
    std::string start;
    // The process name stands in parentheses and may itself hold spaces or a ")", so fields are
    // counted from the last ")" on.
    if (const size_t end = stat.rfind(')'); end != std::string::npos) {
        std::istringstream fields(stat.substr(end + 2));
        std::string field;
        // starttime is the 22nd field; the text after ")" begins at the 3rd.
        for (int i = 3; i <= 22 && fields >> field; ++i) start = field;
    }
    const uint64_t hash = fnv1a(start, fnv1a(proc_text("/proc/sys/kernel/random/boot_id")));
    // Pid 42 puts 0x2a in the high half, which the cache check above compares; the low half folds
    // both halves of the hash together.
    writer = (uint64_t(pid) << 32) | uint32_t(hash ^ (hash >> 32));
    cached.store(writer);
    return writer;
}

// With journals of orders 3 and 7 present the new one gets 8; with none it gets 1. Looking only at
// the newest journal of each writer is enough, as the highest order is among them.
bool write_journal(const fs::path& path, const nlohmann::json& journal, std::string& why, fs::path* name) {
    uint64_t order = 1;
    for (const FoundJournal& found : find_journals(path)) {
        if (found.order != UINT64_MAX) order = std::max(order, found.order + 1);
    }
    const fs::path journal_path = platform::fitted_sibling(path, journal_suffix(order, this_writer()));
    // Set before the write, so the caller has the name even when the write fails.
    if (name != nullptr) *name = journal_path;
    const std::string text = journal.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return write_file_durably(journal_path, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, &why);
}

namespace {

// "file" names path: the same name, in the same folder where that folder
// can be found.
bool names_file(const nlohmann::json& file, const fs::path& path) {
    if (!file.is_string()) return false;
    const fs::path named = file.get<std::string>();
    if (named.filename() != path.filename()) return false;
    std::error_code error;
    const fs::path folder = named.parent_path().empty() ? fs::path(".") : named.parent_path();
    const fs::path own = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    const bool same = fs::equivalent(folder, own, error);
    // When the folders can't be compared, the matching file name alone decides.
    return same || error;
}

// Returns the first problem found, or an empty text for a journal that can be taken.
std::string journal_problem(const fs::path& path, const nlohmann::json& journal) {
    if (!journal.is_object()) return "not a journal of a save";
    // An absent member comes back as null, so the type checks below refuse it without a test of
    // their own; only "base" may be null.
    const auto member = [&](const char* name) {
        auto it = journal.find(name);
        return it != journal.end() ? *it : nlohmann::json();
    };
    if (!names_file(member("file"), path)) return "it is not a journal of this file";
    const nlohmann::json kind = member("kind");
    if (!kind.is_string()) return "its \"kind\" is not a text";
    const JournalKind journal_kind = find_journal_kind(kind.get<std::string>());
    if (!journal_kind.merge) return "no save of the kind \"" + kind.get<std::string>() + "\" is known here";
    const nlohmann::json base = member("base");
    if (!base.is_object() && !base.is_null()) return "its \"base\" is not an object";
    const nlohmann::json data = member("data");
    if (!data.is_object()) return "its \"data\" is not an object";
    if (!data.contains("document") || !data["document"].is_object()) return "its document is not an object";
    // The kind's own check comes last because it may count on the tests above: the one of
    // store_kind reads data["document"] without looking whether it is there.
    return journal_kind.check ? journal_kind.check(data) : std::string();
}

}  // namespace

bool read_journal(const fs::path& path, const fs::path& journal_path, nlohmann::json& journal, std::string& why) {
    platform::RegularFile file;
    if (!file.open_own(journal_path)) {
        why = file.reason();
        return false;
    }
    // Checked before the buffer is made, so an oversized file costs no memory.
    if (file.size() > kJournalBytes) {
        why = "it is " + std::to_string(file.size()) + " bytes, more than the " + std::to_string(kJournalBytes) +
              " a journal may hold";
        return false;
    }
    // One byte more than the reported size, to notice growth: for a file of 10 bytes the buffer
    // holds 11, and an 11th byte read means it grew.
    std::string text(size_t(file.size()) + 1, '\0');
    size_t got = 0;
    // A read may return less than asked for, so this goes on until the buffer is full or a read
    // gives 0, the end of the file.
    for (int64_t n; got < text.size() && (n = file.read(text.data() + got, text.size() - got)) != 0; got += size_t(n)) {
        if (n < 0) {
            why = file.reason();
            return false;
        }
    }
    if (got > file.size()) {
        why = "it grew while it was read";
        return false;
    }
    text.resize(got);
    try {
        journal = nlohmann::json::parse(text);
    } catch (const std::exception& e) {
        why = e.what();
        return false;
    }
    // journal already holds the parsed document here, even when the check refuses it, so its
    // contents count only when the result is true.
    why = journal_problem(path, journal);
    return why.empty();
}

std::vector<FoundJournal> find_journals(const fs::path& path, std::vector<FoundJournal>* replaced) {
    // A name built with zeros shows how this path's journals look after any shortening: their
    // length, and the prefix before the order.
    const std::string sample = platform::fitted_sibling(path, journal_suffix(0, 0)).filename().string();
    const std::string prefix = sample.substr(0, sample.size() - kOrderLength - kSuffix.size());
    const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    std::vector<FoundJournal> found;
    std::error_code error;
    // A folder that can't be opened, or an error on the way, ends the loop without a message; the
    // journals found so far are still returned.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        FoundJournal journal{it->path()};
        // The length is compared first, which keeps the fixed positions used by the later tests
        // inside the name.
        if (name.size() != sample.size() || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0 ||
            name[prefix.size()] != '.' ||
            !parse_hex(std::string_view(name).substr(prefix.size() + 1, 16), journal.order) ||
            !parse_hex(std::string_view(name).substr(prefix.size() + 17, 16), journal.writer)) {
            continue;
        }
        found.push_back(std::move(journal));
    }
    std::sort(found.begin(), found.end(), [](const FoundJournal& a, const FoundJournal& b) {
        // Two writers that looked at the same moment can take the same order; the name then
        // decides, so the result doesn't hang on the folder's listing order.
        return a.order != b.order ? a.order < b.order : a.name < b.name;
    });
    // Only the newest of each writer: it holds every change of the older.
    std::map<uint64_t, size_t> newest;
    // The list is ascending, so a later index overwrites an earlier one. Orders 1 (writer A), 2
    // (B) and 3 (A) leave A at index 2 and B at index 1: 2 and 3 are kept, 1 goes to replaced.
    for (size_t i = 0; i < found.size(); ++i) newest[found[i].writer] = i;
    std::vector<FoundJournal> kept;
    for (size_t i = 0; i < found.size(); ++i) {
        if (newest[found[i].writer] == i) {
            kept.push_back(std::move(found[i]));
        } else if (replaced != nullptr) {
            replaced->push_back(std::move(found[i]));
        }
    }
    return kept;
}

}  // namespace zrv::config
