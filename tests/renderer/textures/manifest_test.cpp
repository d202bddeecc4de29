// The manifest's JSON form: defaults, loose enumerations and numbers, type
// errors, and the normalised text that writing gives.
#include <gtest/gtest.h>

#include "dlr/textures/replacement_database.h"

namespace {
using nlohmann::json;
using namespace DLR;

// Reads manifests from JSON text and checks the database that results, then the text it is written
// back to. The read helper lets the library's exceptions through, and errorOf turns a type error
// into its message so that tests can compare it. Enumerations are read leniently and fall back to
// a fixed value, while a wrong type for a list, a text or a number is an error. Writing
// normalises, so reading a written manifest and writing it again gives identical text.
ReplacementDatabase read(const std::string &text) {
    ReplacementDatabase db;
    json::parse(text).get_to(db);
    return db;
}

// Just type errors are caught; malformed JSON raises a different exception, which would end the
// test. An empty result means that the text was read without error.
std::string errorOf(const std::string &text) {
    try {
        read(text);
    } catch (const json::type_error &e) {
        return e.what();
    }
    return "";
}

TEST(Manifest, EmptyObjectAndEmptyConfiguration) {
    // Without a "configuration" key the built-in defaults stay in place.
    ReplacementDatabase db = read("{}");
    EXPECT_EQ(db.configuration.autoPath, ReplacementAutoPath::DLR);
    EXPECT_EQ(db.configuration.defaultOperation, ReplacementOperation::Stream);
    EXPECT_EQ(db.configuration.defaultShift, ReplacementShift::Half);
    EXPECT_EQ(db.configuration.configurationVersion, 3u);
    EXPECT_EQ(db.configuration.hashVersion, 5u);
    EXPECT_TRUE(db.textures.empty() && db.operationFilters.empty() && db.shiftFilters.empty() && db.extraFiles.empty());

    // An empty configuration object is not the same as none: the shift drops to None and the hash
    // version to 1, although the configuration version still reads as 3. Stating version 3
    // explicitly brings the Half default back, and version 2 keeps None.
    db = read(R"({"configuration": {}})");
    EXPECT_EQ(db.configuration.defaultShift, ReplacementShift::None);
    EXPECT_EQ(db.configuration.hashVersion, 1u);
    EXPECT_EQ(db.configuration.configurationVersion, 3u);
    EXPECT_EQ(read(R"({"configuration": {"configurationVersion": 3}})").configuration.defaultShift,
              ReplacementShift::Half);
    EXPECT_EQ(read(R"({"configuration": {"configurationVersion": 2}})").configuration.defaultShift,
              ReplacementShift::None);
}

TEST(Manifest, LooseEnumerationsAndNumbers) {
    struct Case {
        const char *value;
        ReplacementOperation operation;
        ReplacementShift shift;
    };
    // Names must match in exact lower case. Anything else, even a number or null, falls back
    // without error to Preload, None and the DLR automatic path. Each value is tried in all three
    // places, so "stall" is valid as an operation and a fallback as a shift.
    for (const Case c : {Case{"\"Stream\"", ReplacementOperation::Preload, ReplacementShift::None},
                         Case{"1", ReplacementOperation::Preload, ReplacementShift::None},
                         Case{"null", ReplacementOperation::Preload, ReplacementShift::None},
                         Case{"\"stall\"", ReplacementOperation::Stall, ReplacementShift::None},
                         Case{"\"half\"", ReplacementOperation::Preload, ReplacementShift::Half}}) {
        const std::string text = std::string(R"({"textures": [{"operation": )") + c.value + R"(, "shift": )" + c.value +
                                 R"(}], "configuration": {"autoPath": )" + c.value + "}}";
        const ReplacementDatabase db = read(text);
        EXPECT_EQ(db.textures[0].operation, c.operation) << c.value;
        EXPECT_EQ(db.textures[0].shift, c.shift) << c.value;
        EXPECT_EQ(db.configuration.autoPath, ReplacementAutoPath::DLR) << c.value;
    }
    struct Version {
        const char *value;
        uint32_t read;
    };
    // Fractions are cut off toward zero and whole numbers wrap at 32 bits: -2.5 becomes -2 and
    // then 4294967294, and 4294967301 is 2^32 + 5, which leaves 5. The value 1e300, far out of
    // range, reads as 0.
    for (const Version v : {Version{"-1", 4294967295u}, Version{"2.9", 2}, Version{"true", 1}, Version{"-2.5", 4294967294u},
                            Version{"4294967301", 5}, Version{"1e300", 0}}) {
        EXPECT_EQ(read(std::string(R"({"configuration": {"hashVersion": )") + v.value + "}}").configuration.hashVersion,
                  v.read)
            << v.value;
    }
}

TEST(Manifest, TypeErrorsCarryTheLibrarysMessage) {
    struct Case {
        const char *text;
        const char *message;
    };
    // Null is accepted for an enumeration but not for a list or a hash text. The messages are
    // searched for as parts, since the library puts its own prefix before them.
    for (const Case c : {
             Case{R"({"textures": null})", "type must be array, but is null"},
             Case{R"({"textures": {}})", "type must be array, but is object"},
             Case{R"({"textures": [3]})", "cannot use value() with number"},
             Case{R"({"textures": [{"path": 3}]})", "type must be string, but is number"},
             Case{R"({"textures": [{"hashes": {"dlr": null}}]})", "type must be string, but is null"},
             Case{R"({"configuration": {"hashVersion": "5"}})", "type must be number, but is string"},
             Case{R"({"configuration": []})", "cannot use value() with array"},
             Case{R"({"extraFiles": [1]})", "type must be string, but is number"},
             Case{R"([])", "cannot use value() with array"},
         }) {
        const std::string error = errorOf(c.text);
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << ": " << error;
    }
}

TEST(Manifest, HashesFiltersAndTheWrittenText) {
    // The older key "dlrv1" counts just when "dlr" is absent, as in the second texture.
    // Backslashes become forward slashes in wildcards, whereas a texture's path keeps them.
    // Unknown keys are skipped.
    ReplacementDatabase db = read(R"({
        "unknown": 1,
        "textures": [
            {"path": "a\\b", "hashes": {"dlrv1": "00000000000000aa", "dlr": "00000000000000bb", "x": 1}},
            {"hashes": {"dlrv1": "00000000000000cc"}, "operation": "stall", "shift": "auto"}
        ],
        "operationFilters": [{"wildcard": "tex\\*", "operation": "preload"}],
        "shiftFilters": [{"wildcard": "*.png"}],
        "extraFiles": ["notes.txt"]
    })");
    EXPECT_EQ(db.textures[0].hashes.dlr, "00000000000000bb");
    EXPECT_EQ(db.textures[0].path, "a\\b");
    EXPECT_EQ(db.textures[1].hashes.dlr, "00000000000000cc");
    EXPECT_EQ(db.operationFilters[0].wildcard, "tex/*");
    // A shift filter that names no shift gets Half.
    EXPECT_EQ(db.shiftFilters[0].shift, ReplacementShift::Half);
    // Reading a manifest also builds the hash index, so no separate buildHashIndex call is needed
    // here.
    EXPECT_EQ(db.hashIndex.at(0xcc), 1u);

    const std::string written = json(db).dump(4) + "\n";
    // The keys come out sorted because the library's default object type is an ordered map.
    // Unknown keys are gone, "dlrv1" is written as "dlr", and an operation or shift of Auto is
    // left out, while an empty path or rice hash is still written.
    const std::string expected = R"({
    "configuration": {
        "autoPath": "dlr",
        "configurationVersion": 3,
        "defaultOperation": "stream",
        "defaultShift": "half",
        "hashVersion": 5
    },
    "extraFiles": [
        "notes.txt"
    ],
    "operationFilters": [
        {
            "operation": "preload",
            "wildcard": "tex/*"
        }
    ],
    "shiftFilters": [
        {
            "shift": "half",
            "wildcard": "*.png"
        }
    ],
    "textures": [
        {
            "hashes": {
                "dlr": "00000000000000bb",
                "rice": ""
            },
            "path": "a\\b"
        },
        {
            "hashes": {
                "dlr": "00000000000000cc",
                "rice": ""
            },
            "operation": "stall",
            "path": ""
        }
    ]
}
)";
    EXPECT_EQ(written, expected);
    // Reading the written text gives the same text again.
    EXPECT_EQ(json(read(written)).dump(4) + "\n", expected);
    // Empty lists are written as empty arrays and not left out.
    EXPECT_EQ(json(ReplacementDatabase()).dump(),
              R"({"configuration":{"autoPath":"dlr","configurationVersion":3,"defaultOperation":"stream","defaultShift":"half","hashVersion":5},"extraFiles":[],"operationFilters":[],"shiftFilters":[],"textures":[]})");
}

TEST(Manifest, HashText) {
    // The text is padded to 16 lower-case digits, while reading accepts either case. Text that is
    // not hexadecimal gives 0, so a result of 0 does not tell a real zero from unreadable text.
    EXPECT_EQ(hashToString(255), "00000000000000ff");
    EXPECT_EQ(hashToString(UINT64_MAX), "ffffffffffffffff");
    EXPECT_EQ(hashFromString("00000000000000FF"), 255u);
    EXPECT_EQ(hashFromString("xyz"), 0u);
}

}  // namespace
