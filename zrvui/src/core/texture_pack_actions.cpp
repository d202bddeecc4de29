/*
 * Collects requests to switch texture packs in a queue and later applies them in one go to the
 * renderer's context. A pack is loaded only if it is enabled and not in the secondary disabled
 * set, which follows the mod's own config option. The enabling and disabling functions only
 * enqueue; apply_texture_pack_actions alone changes the sets and loads the replacements.
 */
#include "zrvui/texture_pack_actions.h"

#include <algorithm>

#include "zrv/mods/mod_context.h"
#include "zrv/mods/mods.h"
#include "zrvui/program_config.h"
#include "zrvui/renderer_context.h"

namespace zrvui::renderer {

// Several threads may enqueue without a lock. The order is kept among one thread's actions, but
// not between those of different threads.
moodycamel::ConcurrentQueue<TexturePackAction> texture_pack_action_queue;

void secondary_enable_texture_pack(const std::string& mod_id) {
    texture_pack_action_queue.enqueue(TexturePackSecondaryEnableAction{mod_id});
}

void secondary_disable_texture_pack(const std::string& mod_id) {
    texture_pack_action_queue.enqueue(TexturePackSecondaryDisableAction{mod_id});
}

// An enum needs exactly two values because its index is read as off (0) or on (1). With
// show_errors false, an unsuitable option is refused silently.
bool is_texture_pack_toggle_option(const zrv::config::ConfigOption& option, bool show_errors) {
    using zrv::config::ConfigOptionType;
    if (option.id != texture_pack_option_id) return false;
    const std::string lead =
        std::string("Mod has the special config option id for enabling an HD texture pack (\"") + texture_pack_option_id;
    if (option.type == ConfigOptionType::Enum) {
        const auto* choices = std::get_if<zrv::config::ConfigOptionEnum>(&option.payload);
        if (choices != nullptr && choices->options.size() == 2) return true;
        if (show_errors) message_box(lead + "\"), but the config option doesn't have exactly 2 values.");
        return false;
    }
    if (option.type == ConfigOptionType::Bool) return true;
    if (show_errors) message_box(lead + "\"), but the config option is not an enum.");
    return false;
}

// A mod without a usable toggle option gets only the first action, so its place in the secondary
// set stays as it was. With the option, a second action follows its stored value.
void enable_texture_pack(zrv::mods::ModContext& context, const zrv::mods::ModHandle& mod) {
    const std::string& mod_id = mod.manifest.mod_id;
    texture_pack_action_queue.enqueue(TexturePackEnableAction{mod_id});
    const zrv::config::ConfigSchema& schema = mod.config.get_config_schema();
    auto it = schema.options_by_id.find(texture_pack_option_id);
    if (it == schema.options_by_id.end() || it->second >= schema.options.size()) return;
    if (!is_texture_pack_toggle_option(schema.options[it->second], false)) return;
    const zrv::config::ConfigValue value = context.get_mod_config_value_by_id(mod_id, texture_pack_option_id);
    bool on = false;
    if (const auto* index = std::get_if<uint32_t>(&value)) on = *index != 0;
    else if (const auto* flag = std::get_if<bool>(&value)) on = *flag;
    if (on) secondary_enable_texture_pack(mod_id);
    else secondary_disable_texture_pack(mod_id);
}

void disable_texture_pack(zrv::mods::ModContext&, const zrv::mods::ModHandle& mod) {
    texture_pack_action_queue.enqueue(TexturePackDisableAction{mod.manifest.mod_id});
}

void trigger_texture_pack_update() { texture_pack_action_queue.enqueue(TexturePackUpdateAction{}); }

void apply_texture_pack_actions(DLRContext& context) {
    bool any = false;
    TexturePackAction action;
    while (texture_pack_action_queue.try_dequeue(action)) {
        any = true;
        // The case numbers are positions in the variant, so reordering its alternatives would
        // change what each case does. An action that reaches default alters no set but still
        // causes a reload through any.
        switch (action.index()) {
            case 0: context.enabled_texture_packs.insert(std::get<0>(action).mod_id); break;
            case 1: context.enabled_texture_packs.erase(std::get<1>(action).mod_id); break;
            case 2: context.secondary_disabled_texture_packs.erase(std::get<2>(action).mod_id); break;
            case 3: context.secondary_disabled_texture_packs.insert(std::get<3>(action).mod_id); break;
            default: break;
        }
    }
    // With nothing queued, the loaded replacements stay untouched.
    if (!any) return;

    // Highest load position first; an unknown mod's -1 counts as the largest.
    std::vector<std::pair<uint64_t, std::string>> packs;
    for (const std::string& mod_id : context.enabled_texture_packs) {
        if (context.secondary_disabled_texture_packs.contains(mod_id)) continue;
        packs.emplace_back(uint64_t(zrv::mods::get_mod_order_index(mod_id)), mod_id);
    }
    // Load positions 1, 3, 2 become 3, 2, 1. Packs with equal positions may come in either order,
    // as the sort is not stable.
    std::sort(packs.begin(), packs.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    if (packs.empty()) {
        context.app->clear_replacements();
        return;
    }
    std::vector<DLR::ReplacementDirectory> directories;
    directories.reserve(packs.size());
    for (const auto& pack : packs) directories.push_back({zrv::mods::get_mod_file_path(pack.second), ""});
    context.app->load_replacement_directories(directories);
}

}  // namespace zrvui::renderer
