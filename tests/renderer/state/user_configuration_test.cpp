/*
 * Checks how a user configuration is written to JSON, read back, brought into range and turned
 * into derived values. Most tests pass a text through readText, which returns the outcome, the
 * resulting configuration and whatever went to standard error. Reading and validating are separate
 * steps: read accepts numbers outside the allowed range, and validate has to be called afterwards
 * to limit them. A failed read must leave the complete defaults and one line of error text.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "dlr/state/user_configuration.h"

using DLR::UserConfiguration;
using UC = DLR::UserConfiguration;

namespace {

struct ReadResult {
    bool ok;
    UserConfiguration config;
    std::string errors;
};

// Reads from a configuration that starts away from the defaults, so that a
// failed read visibly resets it.
ReadResult readText(const std::string &text) {
    std::istringstream in(text);
    UserConfiguration config;
    config.developerMode = true;
    config.refreshRateTarget = 123;
    // The capture starts right before the read, so errors holds the output of that call alone. It
    // has to be ended by GetCapturedStderr, which the return statement does, before another
    // capture can begin.
    testing::internal::CaptureStderr();
    const bool ok = config.read(in);
    return {ok, config, testing::internal::GetCapturedStderr()};
}

// Puts members inside the outer object: "refreshRateTarget": 5 becomes {"configuration":
// {"refreshRateTarget": 5}}.
std::string wrap(const std::string &members) {
    return "{\"configuration\": {" + members + "}}";
}

}  // namespace

TEST(UserConfiguration, DefaultsAndRoundTrip) {
    const UserConfiguration defaults;
    EXPECT_EQ(defaults.graphicsAPI, UC::GraphicsAPI::Automatic);
    EXPECT_EQ(defaults.resolution, UC::Resolution::WindowIntegerScale);
    EXPECT_EQ(defaults.aspectTarget, 1.7777777910232544);
    EXPECT_EQ(defaults.filtering, UC::Filtering::AntiAliasedPixelScaling);
    EXPECT_EQ(defaults.refreshRateTarget, 60);

    std::ostringstream out;
    ASSERT_TRUE(defaults.write(out));
    const std::string text = out.str();
    // The exact text fixes the file format: members in alphabetical order, four spaces of
    // indentation and a final newline. displayBuffering is stored as a number while the other
    // enumerations are stored as texts, and a whole double keeps its fraction, as in 2.0.
    const std::string expected =
        "{\n"
        "    \"configuration\": {\n"
        "        \"antialiasing\": \"None\",\n"
        "        \"aspectRatio\": \"Original\",\n"
        "        \"aspectTarget\": 1.7777777910232544,\n"
        "        \"developerMode\": false,\n"
        "        \"displayBuffering\": 0,\n"
        "        \"downsampleMultiplier\": 1,\n"
        "        \"extAspectRatio\": \"Original\",\n"
        "        \"extAspectTarget\": 1.7777777910232544,\n"
        "        \"filtering\": \"AntiAliasedPixelScaling\",\n"
        "        \"graphicsAPI\": \"Automatic\",\n"
        "        \"hardwareResolve\": \"Automatic\",\n"
        "        \"idleWorkActive\": true,\n"
        "        \"internalColorFormat\": \"Automatic\",\n"
        "        \"presentWait\": \"Automatic\",\n"
        "        \"refreshRate\": \"Original\",\n"
        "        \"refreshRateTarget\": 60,\n"
        "        \"resolution\": \"WindowIntegerScale\",\n"
        "        \"resolutionMultiplier\": 2.0,\n"
        "        \"threePointFiltering\": true,\n"
        "        \"upscale2D\": \"ScaledOnly\"\n"
        "    }\n"
        "}\n";
    EXPECT_EQ(text, expected);

    ReadResult back = readText(text);
    EXPECT_TRUE(back.ok);
    EXPECT_EQ(back.config, defaults);

    // Every field away from its default survives the round trip, doubles exactly.
    UserConfiguration custom;
    custom.graphicsAPI = UC::GraphicsAPI::Vulkan;
    custom.displayBuffering = UC::DisplayBuffering::Triple;
    custom.antialiasing = UC::Antialiasing::MSAA8X;
    // The sum is 0.30000000000000004 as a double, so it survives only if all 17 significant digits
    // are written.
    custom.resolutionMultiplier = 0.1 + 0.2;
    custom.aspectTarget = 2.3333333333333335;
    custom.extAspectRatio = UC::AspectRatio::Manual;
    custom.threePointFiltering = false;
    custom.refreshRateTarget = 144;
    custom.developerMode = true;
    std::ostringstream out2;
    ASSERT_TRUE(custom.write(out2));
    back = readText(out2.str());
    EXPECT_TRUE(back.ok);
    EXPECT_EQ(back.config, custom);
}

TEST(UserConfiguration, ReadsDefaultsForMissingParts) {
    // Absent members must be set to their defaults, not left alone, because readText starts with
    // other values. The last two texts show that reading stops after the first JSON value: the 7
    // would be a type error if it were reached, and the trailing word a parse error.
    for (const char *text : {"{}", "{\"configuration\": {}}", "{\"other\": 5}", "{\"configuration\": {\"unknown\": []}}",
                             "{\"configuration\": {}} {\"configuration\": 7}", "{} garbage"}) {
        const ReadResult r = readText(text);
        EXPECT_TRUE(r.ok) << text;
        EXPECT_EQ(r.config, UserConfiguration()) << text;
        EXPECT_EQ(r.errors, "") << text;
    }
}

TEST(UserConfiguration, FailedReadsGiveDefaultsAndTheLibrarysMessage) {
    struct Case {
        std::string text;
        std::string messagePrefix;
    };
    // Text that is empty or cut off is a parse error; well-formed JSON of the wrong type is a type
    // error. Numbers and booleans are not converted into each other, and displayBuffering does not
    // accept a name. In the last case developerMode is valid, yet it must not survive the failure
    // of its neighbour.
    const Case cases[] = {
        {"", "JSON parsing error: [json.exception.parse_error"},
        {"{\"configuration\": {", "JSON parsing error: [json.exception.parse_error"},
        {"[1, 2]", "JSON parsing error: [json.exception.type_error"},
        {"5", "JSON parsing error: [json.exception.type_error"},
        {"\"text\"", "JSON parsing error: [json.exception.type_error"},
        {"{\"configuration\": []}", "JSON parsing error: [json.exception.type_error"},
        {wrap("\"displayBuffering\": \"Triple\""), "JSON parsing error: [json.exception.type_error"},
        {wrap("\"threePointFiltering\": 1"), "JSON parsing error: [json.exception.type_error"},
        {wrap("\"resolutionMultiplier\": true"), "JSON parsing error: [json.exception.type_error"},
        {wrap("\"refreshRateTarget\": null"), "JSON parsing error: [json.exception.type_error"},
        {wrap("\"developerMode\": true, \"aspectTarget\": \"wide\""), "JSON parsing error: [json.exception.type_error"},
    };
    for (const Case &c : cases) {
        const ReadResult r = readText(c.text);
        EXPECT_FALSE(r.ok) << c.text;
        EXPECT_EQ(r.config, UserConfiguration()) << c.text;  // nothing half-read
        // rfind with position 0 can match only at the start, so this tests for a prefix and
        // ignores the rest of the library's message.
        EXPECT_EQ(r.errors.rfind(c.messagePrefix, 0), 0u) << c.text << " -> " << r.errors;
        EXPECT_EQ(r.errors.back(), '\n');
        // The first newline is also the last character, so the message is exactly one line.
        EXPECT_EQ(r.errors.find('\n'), r.errors.size() - 1) << "one line";
    }
}

TEST(UserConfiguration, EnumerationTexts) {
    EXPECT_EQ(readText(wrap("\"graphicsAPI\": \"Metal\"")).config.graphicsAPI, UC::GraphicsAPI::Metal);
    EXPECT_EQ(readText(wrap("\"graphicsAPI\": \"Vulkan\"")).config.graphicsAPI, UC::GraphicsAPI::Vulkan);
    // A text in another case, a number or null matches nothing and reads as value 0.
    for (const char *v : {"\"vulkan\"", "1", "null", "true"}) {
        const ReadResult r = readText(wrap(std::string("\"graphicsAPI\": ") + v));
        EXPECT_TRUE(r.ok) << v;
        // The default is Automatic, so D3D12 shows that an unmatched value is handled differently
        // from a missing member.
        EXPECT_EQ(r.config.graphicsAPI, UC::GraphicsAPI::D3D12) << v;
    }
    // This enumeration is read by its number, matching the way it is written.
    EXPECT_EQ(readText(wrap("\"displayBuffering\": 1")).config.displayBuffering, UC::DisplayBuffering::Triple);

    // Out-of-range values are written as the first text.
    UserConfiguration c;
    c.graphicsAPI = static_cast<UC::GraphicsAPI>(7);
    c.resolution = static_cast<UC::Resolution>(7);
    // The conversion has to come before validate, which replaces both values. The two treat 7
    // differently: writing falls back to the first text, Original, while validate gives Manual.
    nlohmann::json j = c;
    EXPECT_EQ(j["graphicsAPI"], "D3D12");
    EXPECT_EQ(j["resolution"], "Original");
    c.validate();
    EXPECT_EQ(c.resolution, UC::Resolution::Manual);
    EXPECT_EQ(c.graphicsAPI, UC::GraphicsAPI::Automatic);
}

TEST(UserConfiguration, NumbersAndValidate) {
    // Each case sets one member; the other columns hold the defaults and so prove that nothing
    // else moved.
    struct Case {
        const char *member;
        int32_t refreshRateTarget;
        int32_t downsampleMultiplier;
        double resolutionMultiplier;
        double aspectTarget;
    };
    // Fractions are cut off, so 59.94 becomes 59, and validate then limits the refresh rate to 10
    // to 1000, the downsampling to 1 to 32 and the resolution to 0 to 32. Numbers too large for
    // int32_t must keep their direction: 18446744073709551615 has to end at 1000, whereas plain
    // narrowing would make it -1 and then 10.
    const Case cases[] = {
        {"\"refreshRateTarget\": 59.94", 59, 1, 2.0, UC::DefaultAspectTarget},
        {"\"refreshRateTarget\": 5", 10, 1, 2.0, UC::DefaultAspectTarget},
        {"\"refreshRateTarget\": 5000", 1000, 1, 2.0, UC::DefaultAspectTarget},
        {"\"refreshRateTarget\": -1e20", 10, 1, 2.0, UC::DefaultAspectTarget},
        {"\"refreshRateTarget\": 18446744073709551615", 1000, 1, 2.0, UC::DefaultAspectTarget},
        {"\"downsampleMultiplier\": 0", 60, 1, 2.0, UC::DefaultAspectTarget},
        {"\"downsampleMultiplier\": 33.9", 60, 32, 2.0, UC::DefaultAspectTarget},
        {"\"resolutionMultiplier\": 100", 60, 1, 32.0, UC::DefaultAspectTarget},
        {"\"resolutionMultiplier\": -1", 60, 1, 0.0, UC::DefaultAspectTarget},
        {"\"aspectTarget\": 0", 60, 1, 2.0, 0.10000000149011612},
        {"\"aspectTarget\": 1e300", 60, 1, 2.0, 100.0},
    };
    for (const Case &c : cases) {
        ReadResult r = readText(wrap(c.member));
        // A failed read returns defaults, which would make the comparisons below misleading, so
        // the test stops here.
        ASSERT_TRUE(r.ok) << c.member << r.errors;
        r.config.validate();
        EXPECT_EQ(r.config.refreshRateTarget, c.refreshRateTarget) << c.member;
        EXPECT_EQ(r.config.downsampleMultiplier, c.downsampleMultiplier) << c.member;
        EXPECT_EQ(r.config.resolutionMultiplier, c.resolutionMultiplier) << c.member;
        EXPECT_EQ(r.config.aspectTarget, c.aspectTarget) << c.member;
    }

    // These values are set directly, without JSON, so only validate is at work. Enumerations are
    // limited on both sides: -4 gives None, and displayBuffering 2 comes back to Triple, which is
    // 1.
    UserConfiguration c;
    c.antialiasing = static_cast<UC::Antialiasing>(-4);
    c.presentWait = static_cast<UC::PresentWait>(9);
    c.displayBuffering = static_cast<UC::DisplayBuffering>(2);
    c.extAspectTarget = 0.05;
    c.validate();
    EXPECT_EQ(c.antialiasing, UC::Antialiasing::None);
    EXPECT_EQ(c.presentWait, UC::PresentWait::Automatic);
    EXPECT_EQ(c.displayBuffering, UC::DisplayBuffering::Triple);
    // The lower limit is 0.1 rounded to single precision and widened to double, so an exact
    // comparison with 0.1 would fail.
    EXPECT_EQ(c.extAspectTarget, 0.10000000149011612);
}

TEST(UserConfiguration, DerivedValues) {
    EXPECT_EQ(UC::sampleCountFromAntialiasing(UC::Antialiasing::None), 1u);
    EXPECT_EQ(UC::sampleCountFromAntialiasing(UC::Antialiasing::MSAA2X), 2u);
    EXPECT_EQ(UC::sampleCountFromAntialiasing(UC::Antialiasing::MSAA4X), 4u);
    EXPECT_EQ(UC::sampleCountFromAntialiasing(UC::Antialiasing::MSAA8X), 8u);
    // An unknown value counts as no multisampling.
    EXPECT_EQ(UC::sampleCountFromAntialiasing(static_cast<UC::Antialiasing>(9)), 1u);
    UserConfiguration c;
    c.antialiasing = UC::Antialiasing::MSAA4X;
    EXPECT_EQ(c.msaaSampleCount(), 4u);

    EXPECT_FALSE(UC::isGraphicsAPISupported(UC::GraphicsAPI::Metal));
    EXPECT_TRUE(UC::isGraphicsAPISupported(UC::GraphicsAPI::Vulkan));
    // An unlisted value counts as supported; of the values tried here only Metal is refused.
    EXPECT_TRUE(UC::isGraphicsAPISupported(static_cast<UC::GraphicsAPI>(9)));
    // Resolving keeps an explicit choice even when it is unsupported, so it does not replace a
    // call to isGraphicsAPISupported.
    EXPECT_EQ(UC::resolveGraphicsAPI(UC::GraphicsAPI::Metal), UC::GraphicsAPI::Metal);
    EXPECT_EQ(UC::resolveGraphicsAPI(UC::GraphicsAPI::Vulkan), UC::GraphicsAPI::Vulkan);
    // Vulkan is the only back end here.
    EXPECT_EQ(UC::resolveGraphicsAPI(UC::GraphicsAPI::Automatic), UC::GraphicsAPI::Vulkan);
}

TEST(UserConfiguration, WriteToABadStreamFails) {
    std::ostringstream out;
    // With badbit set each insertion fails, so write has to report the state of the stream and not
    // merely that it ran to its end.
    out.setstate(std::ios::badbit);
    EXPECT_FALSE(UserConfiguration().write(out));
}
