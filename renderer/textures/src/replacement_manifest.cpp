// The manifest's JSON form: reading with the defaults of absent keys,
// writing with sorted keys and without the automatic values.
#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "dlr/textures/replacement_database.h"

namespace DLR {
using nlohmann::json;

namespace {

// Any number or boolean, its low 32 bits; a fraction is dropped. Other
// types raise the library's "type must be number" error.
uint32_t readVersion(const json &j, const char *key, uint32_t fallback) {
    const auto it = j.find(key);
    if (it == j.end()) {
        return fallback;
    }
    if (it->is_number_float()) {
        const double d = it->get<double>();
        // Through a signed 64-bit value: a negative fraction has no unsigned
        // counterpart of its own.
        if (!(d > -9.2e18 && d < 9.2e18)) {
            return 0;
        }
        // 3.7 becomes 3, and -1.5 becomes -1 and then 4294967295.
        return uint32_t(int64_t(d));
    }
    // Tested before the signed case, because is_number_integer is true for unsigned values too.
    if (it->is_number_unsigned()) {
        return uint32_t(it->get<uint64_t>());
    }
    if (it->is_number_integer()) {
        return uint32_t(it->get<int64_t>());
    }
    return it->get<uint32_t>();
}

// Only an absent key gives the fallback; a value that cannot be converted to T raises the
// library's error.
template <typename T>
void readValue(const json &j, const char *key, T &out, const T &fallback) {
    out = j.value(key, fallback);
}

// Checks the object type the way value() does, for objects read key by key.
void requireObject(const json &j) {
    // find on a value that is not an object just reports the key as absent, so readVersion alone
    // would take its fallback without complaint. The call to value() is made for its exception,
    // and the result is dropped.
    if (!j.is_object()) {
        (void)j.value("", 0);
    }
}

}  // namespace

void from_json(const json &j, ReplacementConfiguration &c) {
    requireObject(j);
    // Read first, because the default shift depends on it: a manifest without a version counts as
    // 1 and gets None, while version 3 gets Half. An explicit defaultShift overrides both.
    c.configurationVersion = readVersion(j, "configurationVersion", 1);
    const ReplacementShift shiftDefault =
        c.configurationVersion >= 3 ? ReplacementShift::Half : ReplacementShift::None;
    readValue(j, "autoPath", c.autoPath, ReplacementAutoPath::DLR);
    readValue(j, "defaultOperation", c.defaultOperation, ReplacementOperation::Stream);
    readValue(j, "defaultShift", c.defaultShift, shiftDefault);
    c.hashVersion = readVersion(j, "hashVersion", 1);
}

void to_json(json &j, const ReplacementConfiguration &c) {
    j = json::object();
    j["configurationVersion"] = 3u;
    j["autoPath"] = c.autoPath;
    j["defaultOperation"] = c.defaultOperation;
    // Has to be written along with version 3. A manifest read as version 1 with the shift None
    // would otherwise come back as Half.
    j["defaultShift"] = c.defaultShift;
    j["hashVersion"] = c.hashVersion;
}

void from_json(const json &j, ReplacementHashes &h) {
    requireObject(j);
    readValue(j, "dlrv1", h.dlr, std::string());
    // The value of dlrv1 read above is the fallback here, so dlr wins when both keys are present.
    // The copy keeps the fallback apart from the string being assigned.
    readValue(j, "dlr", h.dlr, std::string(h.dlr));
    readValue(j, "rice", h.rice, std::string());
}

// Only the newer key is written, so a hash read from dlrv1 is saved under dlr.
void to_json(json &j, const ReplacementHashes &h) {
    j = json::object();
    j["dlr"] = h.dlr;
    j["rice"] = h.rice;
}

void from_json(const json &j, ReplacementTexture &t) {
    requireObject(j);
    // An entry may lack a path; resolvePaths then looks for its file by hash text.
    readValue(j, "path", t.path, std::string());
    readValue(j, "hashes", t.hashes, ReplacementHashes());
    readValue(j, "operation", t.operation, ReplacementOperation::Auto);
    readValue(j, "shift", t.shift, ReplacementShift::Auto);
}

void to_json(json &j, const ReplacementTexture &t) {
    j = json::object();
    j["path"] = t.path;
    j["hashes"] = t.hashes;
    // Reading gives Auto for an absent key, so leaving it out loses nothing.
    if (t.operation != ReplacementOperation::Auto) {
        j["operation"] = t.operation;
    }
    if (t.shift != ReplacementShift::Auto) {
        j["shift"] = t.shift;
    }
}

void from_json(const json &j, ReplacementOperationFilter &f) {
    requireObject(j);
    // The wildcard is matched against paths with forward slashes, so a pattern written with
    // backslashes has to be converted to match them.
    f.wildcard = toForwardSlashes(j.value("wildcard", std::string()));
    // A filter without an operation means Stream, not Auto.
    readValue(j, "operation", f.operation, ReplacementOperation::Stream);
}

void to_json(json &j, const ReplacementOperationFilter &f) {
    j = json::object();
    j["wildcard"] = f.wildcard;
    j["operation"] = f.operation;
}

void from_json(const json &j, ReplacementShiftFilter &f) {
    requireObject(j);
    f.wildcard = toForwardSlashes(j.value("wildcard", std::string()));
    // A missing shift means Half here whatever the manifest's version, unlike defaultShift.
    readValue(j, "shift", f.shift, ReplacementShift::Half);
}

void to_json(json &j, const ReplacementShiftFilter &f) {
    j = json::object();
    j["wildcard"] = f.wildcard;
    j["shift"] = f.shift;
}

void from_json(const json &j, ReplacementDatabase &db) {
    requireObject(j);
    readValue(j, "configuration", db.configuration, ReplacementConfiguration());
    readValue(j, "textures", db.textures, std::vector<ReplacementTexture>());
    // The array order is kept and matters, since the last matching filter wins.
    readValue(j, "operationFilters", db.operationFilters, std::vector<ReplacementOperationFilter>());
    readValue(j, "shiftFilters", db.shiftFilters, std::vector<ReplacementShiftFilter>());
    readValue(j, "extraFiles", db.extraFiles, std::vector<std::string>());
    // The texture list has just been replaced, so the old positions in the index no longer apply.
    db.buildHashIndex();
    // Raised only now, when the version from the file has already chosen the default shift.
    db.configuration.configurationVersion = 3;
}

// The hash index is not written, because reading builds it again from the textures.
void to_json(json &j, const ReplacementDatabase &db) {
    j = json::object();
    j["configuration"] = db.configuration;
    j["textures"] = db.textures;
    j["operationFilters"] = db.operationFilters;
    j["shiftFilters"] = db.shiftFilters;
    j["extraFiles"] = db.extraFiles;
}

// Gives sixteen lower-case digits with leading zeros, so 0x1A2B becomes 0000000000001a2b, and
// hashFromString turns that back into the same value. With the terminator the text fills the 17
// bytes exactly.
std::string hashToString(uint64_t hash) {
    char text[17];
    std::snprintf(text, sizeof(text), "%016" PRIx64, hash);
    return text;
}

}  // namespace DLR
