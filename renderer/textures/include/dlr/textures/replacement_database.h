#pragma once
// A texture pack's manifest "dlr.json" in memory: replacement entries keyed
// by texture hash, pack-wide defaults and wildcard filters, and the
// resolution of entries against the files of one pack.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

#include "dlr/textures/file_system.h"

namespace DLR {

constexpr const char *ReplacementDatabaseFileName = "dlr.json";

enum class ReplacementAutoPath : uint32_t {
    DLR = 0,
    Rice = 1,
};

enum class ReplacementOperation : uint32_t {
    Preload = 0,
    Stream = 1,
    Stall = 2,
    Auto = 3,
};

enum class ReplacementShift : uint32_t {
    None = 0,
    Half = 1,
    Auto = 2,
};

struct ReplacementConfiguration {
    ReplacementAutoPath autoPath = ReplacementAutoPath::DLR;
    ReplacementOperation defaultOperation = ReplacementOperation::Stream;
    ReplacementShift defaultShift = ReplacementShift::Half;
    uint32_t configurationVersion = 3;
    uint32_t hashVersion = 5;
};

struct ReplacementHashes {
    std::string dlr;
    std::string rice;
};

struct ReplacementTexture {
    std::string path;
    ReplacementHashes hashes;
    ReplacementOperation operation = ReplacementOperation::Auto;
    ReplacementShift shift = ReplacementShift::Auto;
};

struct ReplacementOperationFilter {
    std::string wildcard;
    ReplacementOperation operation = ReplacementOperation::Stream;
};

struct ReplacementShiftFilter {
    std::string wildcard;
    ReplacementShift shift = ReplacementShift::Half;
};

// One entry of the database found in one pack.
struct ReplacementResolvedPath {
    uint32_t fileSystemIndex = 0;
    uint64_t hash = 0;
    std::string relativePath;
    ReplacementOperation operation = ReplacementOperation::Auto;
    ReplacementOperation declaredOperation = ReplacementOperation::Auto;
    ReplacementShift shift = ReplacementShift::Auto;
    ReplacementShift declaredShift = ReplacementShift::Auto;
};

using ReplacementResolvedMap = std::unordered_map<uint64_t, ReplacementResolvedPath>;
using ReplacementPathSet = std::unordered_set<std::string>;

struct ReplacementDatabase {
    ReplacementConfiguration configuration;
    std::vector<ReplacementTexture> textures;
    std::vector<ReplacementOperationFilter> operationFilters;
    std::vector<ReplacementShiftFilter> shiftFilters;
    std::vector<std::string> extraFiles;
    std::unordered_map<uint64_t, uint32_t> hashIndex;  // never written

    // Every non-empty dlr text to its entry; the last entry of a hash wins.
    void buildHashIndex();
    // Overwrites the entry of the texture's hash, or appends it.
    uint32_t addReplacement(const ReplacementTexture &texture);
    // A copy, or an entry with empty texts and auto operation and shift.
    ReplacementTexture getReplacement(uint64_t hash) const;
    ReplacementTexture getReplacement(const std::string &hashText) const;
    // An explicit value stands; auto takes the default, then the last
    // matching filter.
    ReplacementOperation resolveOperation(const std::string &path, ReplacementOperation operation) const;
    ReplacementShift resolveShift(const std::string &path, ReplacementShift shift) const;
    void resolveOperations(ReplacementResolvedMap &resolvedMap) const;
    void resolveShifts(ReplacementResolvedMap &resolvedMap) const;
    // Finds every entry's image in the pack; the first entry of a hash that
    // resolves keeps it. preloadSet may be null.
    void resolvePaths(FileSystem &fileSystem, uint32_t fileSystemIndex, ReplacementResolvedMap &resolvedMap,
                      ReplacementPathSet *preloadSet) const;
};

// Sixteen lower-case hexadecimal digits.
std::string hashToString(uint64_t hash);
// Base-16 text as strtoull reads it.
uint64_t hashFromString(const std::string &text);

bool matchWildcard(const std::string &text, const std::string &wildcard);
inline bool matchWildcard(const std::string &text, const ReplacementOperationFilter &filter) {
    return matchWildcard(text, filter.wildcard);
}
inline bool matchWildcard(const std::string &text, const ReplacementShiftFilter &filter) {
    return matchWildcard(text, filter.wildcard);
}

extern const std::vector<std::string> ReplacementKnownExtensions;  // ".dds", ".png"
bool isKnownExtension(const std::string &text);
std::string removeKnownExtension(const std::string &path);
std::string toLowerCase(std::string text);

// The manifest's JSON form. Reading raises the library's type error where
// the content breaks the schema; absent keys take their defaults.
void from_json(const nlohmann::json &j, ReplacementConfiguration &c);
void to_json(nlohmann::json &j, const ReplacementConfiguration &c);
void from_json(const nlohmann::json &j, ReplacementHashes &h);
void to_json(nlohmann::json &j, const ReplacementHashes &h);
void from_json(const nlohmann::json &j, ReplacementTexture &t);
void to_json(nlohmann::json &j, const ReplacementTexture &t);
void from_json(const nlohmann::json &j, ReplacementOperationFilter &f);
void to_json(nlohmann::json &j, const ReplacementOperationFilter &f);
void from_json(const nlohmann::json &j, ReplacementShiftFilter &f);
void to_json(nlohmann::json &j, const ReplacementShiftFilter &f);
void from_json(const nlohmann::json &j, ReplacementDatabase &db);
void to_json(nlohmann::json &j, const ReplacementDatabase &db);

NLOHMANN_JSON_SERIALIZE_ENUM(ReplacementAutoPath, {
                                                      {ReplacementAutoPath::DLR, "dlr"},
                                                      {ReplacementAutoPath::Rice, "rice"},
                                                  })
NLOHMANN_JSON_SERIALIZE_ENUM(ReplacementOperation, {
                                                       {ReplacementOperation::Preload, "preload"},
                                                       {ReplacementOperation::Stream, "stream"},
                                                       {ReplacementOperation::Stall, "stall"},
                                                       {ReplacementOperation::Auto, "auto"},
                                                   })
NLOHMANN_JSON_SERIALIZE_ENUM(ReplacementShift, {
                                                   {ReplacementShift::None, "none"},
                                                   {ReplacementShift::Half, "half"},
                                                   {ReplacementShift::Auto, "auto"},
                                               })

}  // namespace DLR
