#include "zrv/mods/exports.h"

namespace zrv::mods {

// No mod can be loaded yet, so there is nothing to link against: the
// exports are registered here once mod packages are supported.
void register_config_exports() {}
void register_hook_exports() {}

}  // namespace zrv::mods
