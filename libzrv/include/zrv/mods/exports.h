#pragma once
// The mod system's exports for mods, registered by the runtime's start.
namespace zrv::mods {

// Settings, file and version exports.
void register_config_exports();
// Hook-return exports.
void register_hook_exports();

}  // namespace zrv::mods
