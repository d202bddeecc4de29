#pragma once
// The hand-over of texture-pack changes to the graphics thread: any thread
// queues actions without blocking, and the renderer context applies them at
// the start of its next display list.
#include <concurrentqueue/concurrentqueue.h>

#include <string>
#include <variant>

#include "zrv/config/config.h"

namespace zrv::mods {
class ModContext;
struct ModHandle;
}  // namespace zrv::mods

namespace zrvui::renderer {

struct TexturePackEnableAction {
    std::string mod_id;
};
struct TexturePackDisableAction {
    std::string mod_id;
};
struct TexturePackSecondaryEnableAction {
    std::string mod_id;
};
struct TexturePackSecondaryDisableAction {
    std::string mod_id;
};
struct TexturePackUpdateAction {};

// The alternative's position is its tag.
using TexturePackAction = std::variant<TexturePackEnableAction, TexturePackDisableAction,
                                       TexturePackSecondaryEnableAction, TexturePackSecondaryDisableAction,
                                       TexturePackUpdateAction>;

extern moodycamel::ConcurrentQueue<TexturePackAction> texture_pack_action_queue;

// The option id with which a mod's own setting holds its pack off.
inline constexpr const char* texture_pack_option_id = "_zrv_texture_pack_enabled";

// A mod's own switch lets its pack on or holds it off.
void secondary_enable_texture_pack(const std::string& mod_id);
void secondary_disable_texture_pack(const std::string& mod_id);
// The special id on a Bool option or an Enum of exactly two choices. With
// show_errors, the id on another form is reported in a message box.
bool is_texture_pack_toggle_option(const zrv::config::ConfigOption& option, bool show_errors);

// Hooks of a texture-pack content type (the caller holds the mod context).
void enable_texture_pack(zrv::mods::ModContext& context, const zrv::mods::ModHandle& mod);
void disable_texture_pack(zrv::mods::ModContext& context, const zrv::mods::ModHandle& mod);
void trigger_texture_pack_update();

}  // namespace zrvui::renderer
