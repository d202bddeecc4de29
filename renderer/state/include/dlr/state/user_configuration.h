/*
 * Defines the record of user settings, which starts from usable defaults, is filled from JSON by
 * read, brought into range by validate and stored again by write. Reading and validating are
 * separate steps: a number from a file can lie outside its range until validate has run. The
 * nested enumerations travel as texts through the tables at the end, except DisplayBuffering,
 * which travels as a number. The Automatic graphics choice stays in the record as chosen and is
 * turned into a concrete one by resolveGraphicsAPI.
 */
#pragma once
// The renderer's user-chosen settings, their valid ranges and JSON form.
#include <cstdint>
#include <istream>
#include <ostream>

#include <nlohmann/json.hpp>

namespace DLR {

struct UserConfiguration {
    // In all these enumerations the values run from 0 without gaps, because validate clamps
    // between 0 and the last enumerator it names. A new last enumerator has to be named there too,
    // or validate turns it back into the one before; a text form also needs a row in the matching
    // table below.
    enum class GraphicsAPI : int32_t { D3D12, Vulkan, Metal, Automatic };
    enum class Resolution : int32_t { Original, WindowIntegerScale, Manual };
    // Has no text table, so the number itself is what a file holds: 0 for Double, 1 for Triple.
    // Reordering these would change the meaning of stored files.
    enum class DisplayBuffering : int32_t { Double, Triple };
    enum class Antialiasing : int32_t { None, MSAA2X, MSAA4X, MSAA8X };
    enum class Filtering : int32_t { Nearest, Linear, AntiAliasedPixelScaling };
    enum class AspectRatio : int32_t { Original, Expand, Manual };
    enum class Upscale2D : int32_t { Original, ScaledOnly, All };
    enum class RefreshRate : int32_t { Original, Display, Manual };
    enum class InternalColorFormat : int32_t { Standard, High, Automatic };
    enum class HardwareResolve : int32_t { Disabled, Enabled, Automatic };
    enum class PresentWait : int32_t { Disabled, Enabled, Automatic };

    // 16/9 and 0.1 computed in single precision, then widened.
    static constexpr double DefaultAspectTarget = static_cast<double>(16.0f / 9.0f);
    // Widening 0.1f gives about 0.1000000015, slightly above the double 0.1, so a file that says
    // 0.1 is raised by validate to this value and no longer compares equal to 0.1.
    static constexpr double MinAspectTarget = static_cast<double>(0.1f);
    static constexpr double MaxAspectTarget = 100.0;

    // These initial values also serve as the fallback for keys absent from a file and for the
    // whole record when reading fails.
    GraphicsAPI graphicsAPI = GraphicsAPI::Automatic;
    Resolution resolution = Resolution::WindowIntegerScale;
    DisplayBuffering displayBuffering = DisplayBuffering::Double;
    Antialiasing antialiasing = Antialiasing::None;
    // validate keeps this within 0 to 32, downsampleMultiplier within 1 to 32 and
    // refreshRateTarget within 10 to 1000. The defaults lie inside their ranges, so validating a
    // fresh record changes nothing.
    double resolutionMultiplier = 2.0;
    int32_t downsampleMultiplier = 1;
    Filtering filtering = Filtering::AntiAliasedPixelScaling;
    AspectRatio aspectRatio = AspectRatio::Original;
    double aspectTarget = DefaultAspectTarget;
    AspectRatio extAspectRatio = AspectRatio::Original;
    double extAspectTarget = DefaultAspectTarget;
    Upscale2D upscale2D = Upscale2D::ScaledOnly;
    bool threePointFiltering = true;
    RefreshRate refreshRate = RefreshRate::Original;
    int32_t refreshRateTarget = 60;
    InternalColorFormat internalColorFormat = InternalColorFormat::Automatic;
    HardwareResolve hardwareResolve = HardwareResolve::Automatic;
    PresentWait presentWait = PresentWait::Automatic;
    bool idleWorkActive = true;
    bool developerMode = false;

    UserConfiguration() = default;

    // Brings every field into its valid range.
    void validate();
    // Replaces the whole record with the one in the stream (not validated).
    // Unreadable or ill-typed JSON prints "JSON parsing error: ..." on
    // standard error, leaves the defaults and returns false.
    bool read(std::istream &stream);
    // Puts the record under a "configuration" key, where read looks for it, and returns false when
    // the stream reports a bad state after the flush.
    bool write(std::ostream &stream) const;
    uint32_t msaaSampleCount() const { return sampleCountFromAntialiasing(antialiasing); }

    // Gives 2, 4 or 8 for the MSAA modes and 1 for None or a value outside the enumeration, so the
    // result is never 0.
    static uint32_t sampleCountFromAntialiasing(Antialiasing antialiasing);
    // Refuses Metal alone. Automatic counts as supported, which lets validate fall back to it.
    static bool isGraphicsAPISupported(GraphicsAPI api);
    // Automatic is Vulkan on a build without the Direct3D 12 back end; where
    // both exist, Vulkan under a Windows compatibility layer, else D3D12.
    static GraphicsAPI resolveGraphicsAPI(GraphicsAPI api);

    // Compares member by member, the doubles exactly, so a change in the last digit of an aspect
    // target makes two records differ.
    friend bool operator==(const UserConfiguration &, const UserConfiguration &) = default;
};

// The JSON library finds this pair by argument-dependent lookup, so both must stay in the
// namespace of UserConfiguration.
void to_json(nlohmann::json &j, const UserConfiguration &config);
void from_json(const nlohmann::json &j, UserConfiguration &config);

// Enumerations by their texts; an unknown value writes the first text and
// anything but a known text reads as the first value.
NLOHMANN_JSON_SERIALIZE_ENUM(UserConfiguration::GraphicsAPI, {
    {UserConfiguration::GraphicsAPI::D3D12, "D3D12"},
    {UserConfiguration::GraphicsAPI::Vulkan, "Vulkan"},
    {UserConfiguration::GraphicsAPI::Metal, "Metal"},
    {UserConfiguration::GraphicsAPI::Automatic, "Automatic"},
})
NLOHMANN_JSON_SERIALIZE_ENUM(UserConfiguration::Resolution, {
    {UserConfiguration::Resolution::Original, "Original"},
    {UserConfiguration::Resolution::WindowIntegerScale, "WindowIntegerScale"},
    {UserConfiguration::Resolution::Manual, "Manual"},
})
NLOHMANN_JSON_SERIALIZE_ENUM(UserConfiguration::Antialiasing, {
    {UserConfiguration::Antialiasing::None, "None"},
    {UserConfiguration::Antialiasing::MSAA2X, "MSAA2X"},
    {UserConfiguration::Antialiasing::MSAA4X, "MSAA4X"},
    {UserConfiguration::Antialiasing::MSAA8X, "MSAA8X"},
})
NLOHMANN_JSON_SERIALIZE_ENUM(UserConfiguration::Filtering, {
    {UserConfiguration::Filtering::Nearest, "Nearest"},
    {UserConfiguration::Filtering::Linear, "Linear"},
    {UserConfiguration::Filtering::AntiAliasedPixelScaling, "AntiAliasedPixelScaling"},
})
NLOHMANN_JSON_SERIALIZE_ENUM(UserConfiguration::AspectRatio, {
    {UserConfiguration::AspectRatio::Original, "Original"},
    {UserConfiguration::AspectRatio::Expand, "Expand"},
    {UserConfiguration::AspectRatio::Manual, "Manual"},
})
NLOHMANN_JSON_SERIALIZE_ENUM(UserConfiguration::Upscale2D, {
    {UserConfiguration::Upscale2D::Original, "Original"},
    {UserConfiguration::Upscale2D::ScaledOnly, "ScaledOnly"},
    {UserConfiguration::Upscale2D::All, "All"},
})
NLOHMANN_JSON_SERIALIZE_ENUM(UserConfiguration::RefreshRate, {
    {UserConfiguration::RefreshRate::Original, "Original"},
    {UserConfiguration::RefreshRate::Display, "Display"},
    {UserConfiguration::RefreshRate::Manual, "Manual"},
})
NLOHMANN_JSON_SERIALIZE_ENUM(UserConfiguration::InternalColorFormat, {
    {UserConfiguration::InternalColorFormat::Standard, "Standard"},
    {UserConfiguration::InternalColorFormat::High, "High"},
    {UserConfiguration::InternalColorFormat::Automatic, "Automatic"},
})
NLOHMANN_JSON_SERIALIZE_ENUM(UserConfiguration::HardwareResolve, {
    {UserConfiguration::HardwareResolve::Disabled, "Disabled"},
    {UserConfiguration::HardwareResolve::Enabled, "Enabled"},
    {UserConfiguration::HardwareResolve::Automatic, "Automatic"},
})
NLOHMANN_JSON_SERIALIZE_ENUM(UserConfiguration::PresentWait, {
    {UserConfiguration::PresentWait::Disabled, "Disabled"},
    {UserConfiguration::PresentWait::Enabled, "Enabled"},
    {UserConfiguration::PresentWait::Automatic, "Automatic"},
})

}  // namespace DLR
