// The replacement database's index, lookups, filters and the resolution of
// its entries against one pack's files.
#include "dlr/textures/replacement_database.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>

namespace DLR {

// The order is a preference, as resolvePaths tries .dds before .png. The texts are lower case
// because they are compared with lowered text.
const std::vector<std::string> ReplacementKnownExtensions = {".dds", ".png"};

// Parsing stops at the first character that is not a hex digit, so text without a leading number
// gives 0. Letter case makes no difference, and a value beyond 64 bits becomes the largest one.
uint64_t hashFromString(const std::string &text) {
    return std::strtoull(text.c_str(), nullptr, 16);
}

// The index holds positions in textures, so it must be rebuilt when that vector is replaced as a
// whole. Of two entries with the same hash the later one is indexed, and entries without a hash
// text are left out.
void ReplacementDatabase::buildHashIndex() {
    hashIndex.clear();
    for (uint32_t i = 0; i < textures.size(); i++) {
        if (!textures[i].hashes.dlr.empty()) {
            hashIndex[hashFromString(textures[i].hashes.dlr)] = i;
        }
    }
}

// An entry with the same hash is overwritten in place, so the positions in the index stay right;
// otherwise the entry is appended. The result is its position.
uint32_t ReplacementDatabase::addReplacement(const ReplacementTexture &texture) {
    const uint64_t hash = hashFromString(texture.hashes.dlr);
    if (const auto it = hashIndex.find(hash); it != hashIndex.end()) {
        textures[it->second] = texture;
        return it->second;
    }
    const auto position = uint32_t(textures.size());
    hashIndex[hash] = position;
    textures.push_back(texture);
    return position;
}

// An unknown hash gives a default entry, which the callers recognise by its empty hash text. The
// result is a copy, so a change to it takes effect only through addReplacement.
ReplacementTexture ReplacementDatabase::getReplacement(uint64_t hash) const {
    const auto it = hashIndex.find(hash);
    return it == hashIndex.end() ? ReplacementTexture() : textures[it->second];
}

ReplacementTexture ReplacementDatabase::getReplacement(const std::string &hashText) const {
    return getReplacement(hashFromString(hashText));
}

ReplacementOperation ReplacementDatabase::resolveOperation(const std::string &path,
                                                           ReplacementOperation operation) const {
    if (operation != ReplacementOperation::Auto) {
        return operation;
    }
    ReplacementOperation result = configuration.defaultOperation;
    for (const ReplacementOperationFilter &filter : operationFilters) {
        if (matchWildcard(path, filter)) {
            result = filter.operation;
        }
    }
    return result;
}

// Uses the same precedence as resolveOperation: the entry's own shift, then the last matching
// filter, then the default.
ReplacementShift ReplacementDatabase::resolveShift(const std::string &path, ReplacementShift shift) const {
    if (shift != ReplacementShift::Auto) {
        return shift;
    }
    ReplacementShift result = configuration.defaultShift;
    for (const ReplacementShiftFilter &filter : shiftFilters) {
        if (matchWildcard(path, filter)) {
            result = filter.shift;
        }
    }
    return result;
}

// Works from the declared operation and not from the resolved one, so it can be repeated after the
// default has changed without losing an explicit choice.
void ReplacementDatabase::resolveOperations(ReplacementResolvedMap &resolvedMap) const {
    for (auto &[hash, record] : resolvedMap) {
        record.operation = resolveOperation(record.relativePath, record.declaredOperation);
    }
}

void ReplacementDatabase::resolveShifts(ReplacementResolvedMap &resolvedMap) const {
    for (auto &[hash, record] : resolvedMap) {
        record.shift = resolveShift(record.relativePath, record.declaredShift);
    }
}

// Adds a record to resolvedMap for each entry whose file is found. A hash already in the map is
// kept, so the first entry to claim it wins, also across calls that share one map. Entries without
// a file are passed over silently, and preloadSet may be null.
void ReplacementDatabase::resolvePaths(FileSystem &fileSystem, uint32_t fileSystemIndex,
                                       ReplacementResolvedMap &resolvedMap, ReplacementPathSet *preloadSet) const {
    // Phase 1: lookup text of every image file to its path; the last file
    // of a text wins.
    std::unordered_map<std::string, std::string> byLookup;
    const FileSystemIterator end = fileSystem.end();
    for (FileSystemIterator it = fileSystem.begin(); !(it == end); ++it) {
        const std::string &path = *it;
        const size_t slash = path.find_last_of("/\\");
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        const std::u8string ext = std::filesystem::path(std::u8string(name.begin(), name.end())).extension().u8string();
        if (!isKnownExtension(toLowerCase(std::string(ext.begin(), ext.end())))) {
            continue;
        }
        std::string lookup;
        if (configuration.autoPath == ReplacementAutoPath::Rice) {
            // The lookup text lies between the first # and the last underscore:
            // NAME#1A2B3C4D#0#2_all.png gives 1a2b3c4d#0#2.
            const size_t hashMark = name.find('#');
            const size_t underscore = name.rfind('_');
            if (hashMark == std::string::npos || underscore == std::string::npos || hashMark >= underscore) {
                continue;
            }
            lookup = toLowerCase(name.substr(hashMark + 1, underscore - hashMark - 1));
        } else if (configuration.autoPath == ReplacementAutoPath::DLR) {
            // Everything before the first dot counts, so 0123ABCD.mip.dds gives 0123abcd.
            lookup = toLowerCase(name.substr(0, name.find('.')));
        } else {
            // In any other mode the table stays empty, and only entries with a path of their own
            // can be resolved.
            continue;
        }
        byLookup[lookup] = toForwardSlashes(path);
    }

    auto registerEntry = [&](const ReplacementTexture &entry, const std::string &relativePath) {
        const uint64_t hash = hashFromString(entry.hashes.dlr);
        if (resolvedMap.contains(hash)) {
            return;
        }
        ReplacementResolvedPath record;
        record.fileSystemIndex = fileSystemIndex;
        record.hash = hash;
        record.relativePath = relativePath;
        record.declaredOperation = entry.operation;
        record.declaredShift = entry.shift;
        record.operation = resolveOperation(relativePath, entry.operation);
        record.shift = resolveShift(relativePath, entry.shift);
        // The resolved operation decides, so an Auto entry that a filter or the default turns into
        // Preload is included.
        if (record.operation == ReplacementOperation::Preload && preloadSet != nullptr) {
            preloadSet->insert(relativePath);
        }
        resolvedMap.emplace(hash, std::move(record));
    };

    // Phase 2: every entry by its path, or by its hash text.
    for (const ReplacementTexture &entry : textures) {
        if (entry.path.empty()) {
            // The last arm is a temporary, which makes the whole conditional yield a copy; binding
            // it to the reference keeps it alive for this block.
            const std::string &text = configuration.autoPath == ReplacementAutoPath::Rice ? entry.hashes.rice
                                      : configuration.autoPath == ReplacementAutoPath::DLR ? entry.hashes.dlr
                                                                                          : std::string();
            // The keys are lower case and the entry's text is looked up as it stands, so it has to
            // be lower case to match, as hashToString writes it.
            if (const auto found = byLookup.find(text); found != byLookup.end()) {
                registerEntry(entry, found->second);
            }
            continue;
        }
        // The extension in the manifest is only a hint: textures/a.png resolves to textures/a.dds
        // when both files exist.
        const std::string base = removeKnownExtension(toForwardSlashes(entry.path));
        for (const std::string &extension : ReplacementKnownExtensions) {
            const std::string canonical = fileSystem.makeCanonical(base + extension);
            // Both tests are needed, since a folder gives an empty string for a path it cannot
            // resolve, while a zip returns the path unchecked.
            if (!canonical.empty() && fileSystem.exists(canonical)) {
                registerEntry(entry, toForwardSlashes(canonical));
                break;
            }
        }
    }
}

// Here * matches any run of characters, slashes included, ? matches exactly one, and letter case
// counts. No recursion is needed, because going back to the latest * is enough. The whole text
// must match, so an empty wildcard accepts only an empty text.
bool matchWildcard(const std::string &text, const std::string &wildcard) {
    size_t t = 0, w = 0;
    size_t star = std::string::npos, mark = 0;
    while (t < text.size()) {
        if (w < wildcard.size() && wildcard[w] == '?') {
            t++;
            w++;
        } else if (w < wildcard.size() && wildcard[w] == text[t]) {
            t++;
            w++;
        } else if (w < wildcard.size() && wildcard[w] == '*') {
            star = w;
            mark = t;
            w++;
        } else {
            if (star == std::string::npos) {
                return false;
            }
            // The latest * takes in one more character and matching resumes after it. For a*c on
            // abbc this happens twice, until * covers bb and c meets c.
            mark++;
            t = mark;
            w = star + 1;
        }
    }
    // Stars left over at the end of the wildcard may match nothing.
    while (w < wildcard.size() && wildcard[w] == '*') {
        w++;
    }
    return w == wildcard.size();
}

// Expects lower-case text with its dot, so .DDS is not recognised unless the caller lowers it
// first.
bool isKnownExtension(const std::string &text) {
    for (const std::string &extension : ReplacementKnownExtensions) {
        if (text == extension) {
            return true;
        }
    }
    return false;
}

// Case is ignored in the comparison but kept in the result: Tex/A.PNG gives Tex/A. One extension
// at most is removed, so a.png.dds gives a.png.
std::string removeKnownExtension(const std::string &path) {
    const std::string lower = toLowerCase(path);
    for (const std::string &extension : ReplacementKnownExtensions) {
        if (lower.size() >= extension.size() && lower.compare(lower.size() - extension.size(), extension.size(), extension) == 0) {
            return path.substr(0, path.size() - extension.size());
        }
    }
    return path;
}

std::string toLowerCase(std::string text) {
    for (char &c : text) {
        // The cast is needed because std::tolower is undefined for negative values, which bytes
        // above 127 become where char is signed. Bytes are changed one by one, so the length stays
        // the same, and removeKnownExtension relies on that.
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

}  // namespace DLR
