/*
 * Turns the settings record into JSON and back and keeps its values in range. On reading, read
 * parses the stream and picks out the "configuration" object, from_json builds a record from
 * defaults, and readField converts each key that is present. Wrong JSON types surface as library
 * exceptions, which read catches and turns into a false result. Numbers are only saturated to
 * their C++ type on the way in; the narrower limits of each setting are applied by validate, which
 * read does not call.
 */
#include "dlr/state/user_configuration.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace DLR {

namespace {

using json = nlohmann::json;

// Clamps through the underlying integer, which works only for enumerations numbered from 0 without
// gaps. For Resolution, whose last value is Manual (2), a stored 5 becomes Manual and -1 becomes
// Original.
template <typename E>
void clampEnum(E &value, E last) {
    const auto v = static_cast<int32_t>(value);
    value = static_cast<E>(std::clamp(v, 0, static_cast<int32_t>(last)));
}

// Raises the same kind of error as the library's own type mismatch, so read handles both in one
// catch. Being noreturn, it lets toInt32 end without a return value.
[[noreturn]] void throwNotANumber(const json &j) {
    throw json::type_error::create(302, std::string("type must be number, but is ") + j.type_name(), &j);
}

// Any JSON number, truncated toward zero and saturated to 32 bits.
int32_t toInt32(const json &j) {
    // The limits are held in 64 bits so that the comparisons below happen before any narrowing.
    constexpr int64_t lo = std::numeric_limits<int32_t>::min();
    constexpr int64_t hi = std::numeric_limits<int32_t>::max();
    if (j.is_number_float()) {
        const double d = std::trunc(j.get<double>());
        // NaN compares false with both limits and would pass through the clamp, and converting it
        // to an integer is undefined.
        if (std::isnan(d)) {
            return 0;
        }
        // Converting an out-of-range double is undefined too, so the clamp comes first; both
        // limits are exact in a double. 59.9 gives 59 and 1e12 gives 2147483647.
        return static_cast<int32_t>(std::clamp(d, static_cast<double>(lo), static_cast<double>(hi)));
    }
    // Must come before the signed test, which is also true for unsigned numbers. Read as int64_t,
    // 9223372036854775808 would turn negative and saturate to the lowest value instead of the
    // highest.
    if (j.is_number_unsigned()) {
        return static_cast<int32_t>(std::min<uint64_t>(j.get<uint64_t>(), static_cast<uint64_t>(hi)));
    }
    if (j.is_number_integer()) {
        return static_cast<int32_t>(std::clamp<int64_t>(j.get<int64_t>(), lo, hi));
    }
    throwNotANumber(j);
}

// Any JSON number, as a double; booleans are refused.
double toDouble(const json &j) {
    if (!j.is_number()) {
        throwNotANumber(j);
    }
    return j.get<double>();
}

// Overwrites the field only when the key is present, so an absent key keeps the value the caller
// put there. The conversion is chosen at compile time from the field's type; a present value of
// the wrong type throws for booleans and numbers.
template <typename T>
void readField(const json &object, const char *key, T &field) {
    const auto it = object.find(key);
    if (it == object.end()) {
        return;
    }
    if constexpr (std::is_same_v<T, bool>) {
        field = it->template get<bool>();
    } else if constexpr (std::is_same_v<T, double>) {
        field = toDouble(*it);
    } else if constexpr (std::is_same_v<T, int32_t> || std::is_same_v<T, UserConfiguration::DisplayBuffering>) {
        // DisplayBuffering is read as a number, and a value such as 7 is kept as it is until
        // validate brings it down to Triple.
        field = static_cast<T>(toInt32(*it));
    } else {
        // The remaining types are the enumerations with text tables, where an unknown text gives
        // the first row without an error: a misspelt "graphicsAPI" reads as D3D12, not as
        // Automatic.
        it->get_to(field);
    }
}

}  // namespace

void UserConfiguration::validate() {
    clampEnum(graphicsAPI, GraphicsAPI::Automatic);
    clampEnum(resolution, Resolution::Manual);
    clampEnum(displayBuffering, DisplayBuffering::Triple);
    clampEnum(antialiasing, Antialiasing::MSAA8X);
    clampEnum(filtering, Filtering::AntiAliasedPixelScaling);
    clampEnum(aspectRatio, AspectRatio::Manual);
    clampEnum(extAspectRatio, AspectRatio::Manual);
    clampEnum(upscale2D, Upscale2D::All);
    clampEnum(refreshRate, RefreshRate::Manual);
    clampEnum(internalColorFormat, InternalColorFormat::Automatic);
    clampEnum(hardwareResolve, HardwareResolve::Automatic);
    clampEnum(presentWait, PresentWait::Automatic);

    resolutionMultiplier = std::clamp(resolutionMultiplier, 0.0, 32.0);
    downsampleMultiplier = std::clamp(downsampleMultiplier, 1, 32);
    aspectTarget = std::clamp(aspectTarget, MinAspectTarget, MaxAspectTarget);
    extAspectTarget = std::clamp(extAspectTarget, MinAspectTarget, MaxAspectTarget);
    refreshRateTarget = std::clamp(refreshRateTarget, 10, 1000);

    // Runs after the clamp above, so the value tested is a known enumerator; a stored "Metal" ends
    // up as Automatic.
    if (!isGraphicsAPISupported(graphicsAPI)) {
        graphicsAPI = GraphicsAPI::Automatic;
    }
}

bool UserConfiguration::read(std::istream &stream) {
    // Parsing fills a separate record, so *this is assigned in one step, with either the parsed
    // settings or the defaults.
    UserConfiguration result;
    try {
        json root;
        stream >> root;  // one value; whatever follows it is not examined
        const auto &object = root.get_ref<const json::object_t &>();
        // An object without this key is no error: the record becomes all defaults and the result
        // is still true. A root that is not an object has already thrown in get_ref.
        if (const auto it = object.find("configuration"); it != object.end()) {
            result = it->second.get<UserConfiguration>();
        }
    } catch (const json::exception &e) {
        std::fprintf(stderr, "JSON parsing error: %s\n", e.what());
        *this = UserConfiguration();
        return false;
    }
    *this = result;
    return !stream.bad();
}

bool UserConfiguration::write(std::ostream &stream) const {
    json root = json::object();
    root["configuration"] = *this;
    stream << root.dump(4) << '\n';
    // Flushing before the test lets a failure to write out buffered text show in the stream state.
    stream.flush();
    return !stream.bad();
}

uint32_t UserConfiguration::sampleCountFromAntialiasing(Antialiasing antialiasing) {
    switch (antialiasing) {
    case Antialiasing::MSAA2X:
        return 2;
    case Antialiasing::MSAA4X:
        return 4;
    case Antialiasing::MSAA8X:
        return 8;
    default:
        return 1;
    }
}

bool UserConfiguration::isGraphicsAPISupported(GraphicsAPI api) {
    return api != GraphicsAPI::Metal;
}

// The GPU interface of this build runs Vulkan only.
constexpr bool hasD3D12BackEnd = false;

UserConfiguration::GraphicsAPI UserConfiguration::resolveGraphicsAPI(GraphicsAPI api) {
    if (api != GraphicsAPI::Automatic) {
        return api;
    }
    // With the constant above false, Automatic always ends here as Vulkan, and the lookup below
    // matters only when it is true. An explicit choice was returned earlier without a check for
    // its back end.
    if (!hasD3D12BackEnd) {
        return GraphicsAPI::Vulkan;
    }
    // Worked out once: the compatibility layer's system library exports its
    // version function into the process.
    static std::atomic<bool> known{false};
    static std::atomic<bool> underWine{false};
    // Two threads may both find this unset and do the lookup twice, which is harmless as they
    // store the same answer. The release store of known comes after underWine is written, so a
    // thread that sees known as true also sees the answer.
    if (!known.load(std::memory_order_acquire)) {
        underWine.store(dlsym(RTLD_DEFAULT, "wine_get_version") != nullptr, std::memory_order_relaxed);
        known.store(true, std::memory_order_release);
    }
    return underWine.load(std::memory_order_relaxed) ? GraphicsAPI::Vulkan : GraphicsAPI::D3D12;
}

// The keys must match those in from_json letter for letter. A key renamed on one side only raises
// no error; the setting just returns to its default on the next read.
void to_json(nlohmann::json &j, const UserConfiguration &c) {
    j = json::object();
    j["graphicsAPI"] = c.graphicsAPI;
    j["resolution"] = c.resolution;
    // Written as a number, the form readField expects for this type: Triple is stored as 1.
    j["displayBuffering"] = static_cast<int32_t>(c.displayBuffering);
    j["antialiasing"] = c.antialiasing;
    j["resolutionMultiplier"] = c.resolutionMultiplier;
    j["downsampleMultiplier"] = c.downsampleMultiplier;
    j["filtering"] = c.filtering;
    j["aspectRatio"] = c.aspectRatio;
    j["aspectTarget"] = c.aspectTarget;
    j["extAspectRatio"] = c.extAspectRatio;
    j["extAspectTarget"] = c.extAspectTarget;
    j["upscale2D"] = c.upscale2D;
    j["threePointFiltering"] = c.threePointFiltering;
    j["refreshRate"] = c.refreshRate;
    j["refreshRateTarget"] = c.refreshRateTarget;
    j["internalColorFormat"] = c.internalColorFormat;
    j["hardwareResolve"] = c.hardwareResolve;
    j["presentWait"] = c.presentWait;
    j["idleWorkActive"] = c.idleWorkActive;
    j["developerMode"] = c.developerMode;
}

void from_json(const nlohmann::json &j, UserConfiguration &c) {
    (void)j.get_ref<const json::object_t &>();  // the library's type error for a non-object
    // Starting from defaults means that absent keys do not keep what c held before:
    // {"refreshRateTarget": 120} gives 120 and defaults for the rest. As c is assigned last, an
    // exception in any readField leaves it unchanged.
    UserConfiguration r;
    readField(j, "graphicsAPI", r.graphicsAPI);
    readField(j, "resolution", r.resolution);
    readField(j, "displayBuffering", r.displayBuffering);
    readField(j, "antialiasing", r.antialiasing);
    readField(j, "resolutionMultiplier", r.resolutionMultiplier);
    readField(j, "downsampleMultiplier", r.downsampleMultiplier);
    readField(j, "filtering", r.filtering);
    readField(j, "aspectRatio", r.aspectRatio);
    readField(j, "aspectTarget", r.aspectTarget);
    readField(j, "extAspectRatio", r.extAspectRatio);
    readField(j, "extAspectTarget", r.extAspectTarget);
    readField(j, "upscale2D", r.upscale2D);
    readField(j, "threePointFiltering", r.threePointFiltering);
    readField(j, "refreshRate", r.refreshRate);
    readField(j, "refreshRateTarget", r.refreshRateTarget);
    readField(j, "internalColorFormat", r.internalColorFormat);
    readField(j, "hardwareResolve", r.hardwareResolve);
    readField(j, "presentWait", r.presentWait);
    readField(j, "idleWorkActive", r.idleWorkActive);
    readField(j, "developerMode", r.developerMode);
    c = r;
}

}  // namespace DLR
