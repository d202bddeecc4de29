/*
 * Keeps the engine's global state and the calls that start it, stop it and manage contexts. One
 * CoreState holds the interfaces and plugins, which it borrows, and the contexts, which it owns.
 * Plugins learn of start, stop and context changes through notify_plugins. What was made through a
 * render interface is released through it before it is replaced and on Shutdown, so the interface
 * must still be alive then.
 */
#include <algorithm>
#include <mutex>

#include "engine_state.h"
#include "font_engine.h"
#include "glyph_atlas.h"
#include "owned_texture.h"
#include "texture_cache.h"
#include "rml/core.h"

namespace Rml {

namespace {

struct CoreState {
    SystemInterface default_system_interface;
    SystemInterface* system_interface = nullptr;
    RenderInterface* render_interface = nullptr;
    std::vector<std::unique_ptr<Context>> contexts;
    std::vector<Plugin*> plugins;
    bool initialised = false;
};

// Allocated on first use and never deleted, so destructors that run at exit can still reach it.
CoreState& core() {
    static CoreState* state = new CoreState;
    return *state;
}

}  // namespace

namespace debugger_detail {
void context_destroyed(Context* context);
}

void notify_plugins(int event_class, const std::function<void(Plugin&)>& call) {
    // A plugin may register or unregister others while it is told.
    std::vector<Plugin*> plugins = core().plugins;
    for (Plugin* plugin : plugins)
        if (plugin->GetEventClasses() & event_class) call(*plugin);
}

void SetSystemInterface(SystemInterface* system_interface) { core().system_interface = system_interface; }

// Releases what the engine made through a render interface that it stops using.
static void release_made_textures(RenderInterface* render_interface) {
    if (!render_interface) return;
    textures::release_all(&render_interface->Target());
    fonts::release_atlases(&render_interface->Target(), false);
    release_element_textures(&render_interface->Target());
}

void SetRenderInterface(RenderInterface* render_interface) {
    CoreState& state = core();
    // Runs while the old pointer is still stored. Setting the same interface again keeps its
    // textures.
    if (state.render_interface != render_interface) release_made_textures(state.render_interface);
    state.render_interface = render_interface;
}

bool ReleaseTexture(const String& source, RenderInterface* render_interface) {
    return textures::release(source, render_interface ? &render_interface->Target() : nullptr);
}

void ReleaseTextures(RenderInterface* render_interface) {
    textures::release_all(render_interface ? &render_interface->Target() : nullptr);
}
RenderInterface* GetRenderInterface() { return core().render_interface; }

SystemInterface* GetSystemInterface() {
    CoreState& state = core();
    return state.system_interface ? state.system_interface : &state.default_system_interface;
}

bool Initialise() {
    CoreState& state = core();
    if (state.initialised) return true;
    // Set before the plugins are told: one registered from within OnInitialise is missing from the
    // copied list and gets its own call from RegisterPlugin.
    state.initialised = true;
    notify_plugins(Plugin::EVT_BASIC, [](Plugin& plugin) { plugin.OnInitialise(); });
    return true;
}

void Shutdown() {
    CoreState& state = core();
    while (!state.contexts.empty()) RemoveContext(state.contexts.back()->GetName());
    // The contexts went first, while the plugins were still registered to hear of it; the list is
    // cleared only after OnShutdown.
    if (state.initialised) notify_plugins(Plugin::EVT_BASIC, [](Plugin& plugin) { plugin.OnShutdown(); });
    state.plugins.clear();
    release_made_textures(state.render_interface);
    fonts::release_atlases(nullptr, true);
    fonts::release_all();
    state.initialised = false;
    state.system_interface = nullptr;
}

Context* CreateContext(const String& name, Vector2i dimensions) {
    CoreState& state = core();
    if (GetContext(name)) {
        Log::Message(Log::LT_WARNING, "A context named '%s' exists already", name.c_str());
        return nullptr;
    }
    state.contexts.push_back(std::make_unique<Context>(name));
    Context* context = state.contexts.back().get();
    // Done before the plugins are told, so they see the context at its size.
    context->SetDimensions(dimensions);
    notify_plugins(Plugin::EVT_BASIC, [&](Plugin& plugin) { plugin.OnContextCreate(context); });
    return context;
}

Context* GetContext(const String& name) {
    for (const auto& context : core().contexts)
        if (context->GetName() == name) return context.get();
    return nullptr;
}

bool RemoveContext(const String& name) {
    CoreState& state = core();
    auto it = std::find_if(state.contexts.begin(), state.contexts.end(),
                           [&](const auto& context) { return context->GetName() == name; });
    if (it == state.contexts.end()) return false;
    std::unique_ptr<Context> context = std::move(*it);
    // Off the list first, so GetContext no longer finds it, but alive until the function returns:
    // the plugins and the debugger can still use the pointer.
    state.contexts.erase(it);
    notify_plugins(Plugin::EVT_BASIC, [&](Plugin& plugin) { plugin.OnContextDestroy(context.get()); });
    debugger_detail::context_destroyed(context.get());
    return true;
}

int GetNumContexts() { return static_cast<int>(core().contexts.size()); }

void RegisterPlugin(Plugin* plugin) {
    CoreState& state = core();
    if (!plugin || std::find(state.plugins.begin(), state.plugins.end(), plugin) != state.plugins.end()) return;
    state.plugins.push_back(plugin);
    // A plugin that comes late is caught up at once, though it is not told of contexts that exist
    // already.
    if (state.initialised && (plugin->GetEventClasses() & Plugin::EVT_BASIC)) plugin->OnInitialise();
}

void UnregisterPlugin(Plugin* plugin) {
    CoreState& state = core();
    auto it = std::find(state.plugins.begin(), state.plugins.end(), plugin);
    if (it == state.plugins.end()) return;
    // Erased before the call, so a plugin that unregisters itself again in OnShutdown finds
    // nothing to do.
    state.plugins.erase(it);
    if (plugin->GetEventClasses() & Plugin::EVT_BASIC) plugin->OnShutdown();
}

}  // namespace Rml
