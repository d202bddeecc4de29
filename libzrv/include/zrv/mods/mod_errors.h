#pragma once
// The mod system's failures: what went wrong opening a package, loading the
// enabled mods and loading a mod's code, each with a parameter text.
#include <cstdint>
#include <filesystem>
#include <string>

namespace zrv::mods {

enum class ModOpenError : int32_t {
    Good = 0,
    DoesNotExist,
    NotAFileOrFolder,
    FileError,
    InvalidZip,
    NoManifest,
    FailedToParseManifest,
    InvalidManifestSchema,
    IncorrectManifestFieldType,
    MissingConfigSchemaField,
    IncorrectConfigSchemaType,
    InvalidConfigSchemaDefault,
    InvalidVersionString,
    InvalidMinimumZrvVersionString,
    InvalidDependencyString,
    MissingManifestField,
    DuplicateMod,
    WrongGame,
    InvalidDisableOptionDependency,
    InvalidHiddenOptionDependency,
    DuplicateEnumStrings,
};

enum class ModLoadError : int32_t {
    Good = 0,
    InvalidGame,
    MinimumZrvVersionNotMet,
    MissingDependency,
    WrongDependencyVersion,
    FailedToLoadCode,
    RomPatchConflict,
    InvalidRomPatch,
};

enum class CodeModLoadError : int32_t {
    Good = 0,
    InternalError,
    HasSymsButNoBinary,
    HasBinaryButNoSyms,
    FailedToParseSyms,
    MissingDependencyInManifest,
    FailedToLoadOfflineLibrary,
    FailedToLoadNativeLibrary,
    FailedToFindNativeExport,
    FailedToRecompile,
    InvalidReferenceSymbol,
    InvalidImport,
    InvalidCallbackEvent,
    InvalidFunctionReplacement,
    HooksUnavailable,
    InvalidHook,
    CannotBeHooked,
    FailedToFindReplacement,
    BaseZrvConflict,
    ModConflict,
    DuplicateExport,
    OfflineModHooked,
    NoSpecifiedApiVersion,
    UnsupportedApiVersion,
};

struct ModOpenErrorDetails {
    std::filesystem::path mod_path;
    ModOpenError error = ModOpenError::Good;
    std::string error_param;
};

struct ModLoadErrorDetails {
    std::string mod_id;
    ModLoadError error = ModLoadError::Good;
    std::string error_param;
    // Why, where the parameter can't say: the system loader's reason, or
    // the export a native mod's library lacks. Empty when there is none.
    std::string reason = {};
};

// The fixed English text of each value; values outside the enumerations
// name themselves ("Unknown mod opening error: 21").
std::string error_to_string(ModOpenError error);
std::string error_to_string(ModLoadError error);
std::string error_to_string(CodeModLoadError error);

}  // namespace zrv::mods
