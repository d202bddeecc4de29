/*
 * Keeps which context the debugger watches and whether it is shown, and from that tells the
 * painter which element to outline.
 */
#include "rml/context.h"
#include "rml/debugger.h"

namespace Rml {

namespace {
struct DebuggerState {
    Context* context = nullptr;
    bool initialised = false;
    bool visible = false;
};
DebuggerState debugger;
}  // namespace

namespace debugger_detail {
void context_destroyed(Context* context) {
    // The context is about to be destroyed, and the pointer must not outlive it.
    if (debugger.context == context) debugger.context = nullptr;
}

// The element the overlay marks while the debugger is shown on the context.
Element* overlay_element(Context* context) {
    if (!debugger.initialised || !debugger.visible || debugger.context != context) return nullptr;
    return context->GetHoverElement();
}
}  // namespace debugger_detail

namespace Debugger {

bool Initialise(Context* context) {
    if (!context) return false;
    // Starts hidden, also when called a second time; SetVisible and SetContext have an effect only
    // after this.
    debugger = {context, true, false};
    return true;
}

void Shutdown() { debugger = {}; }

bool SetContext(Context* context) {
    if (!debugger.initialised) return false;
    debugger.context = context;
    return true;
}

Context* GetContext() { return debugger.context; }

void SetVisible(bool visibility) {
    if (debugger.initialised) debugger.visible = visibility;
}

bool IsVisible() { return debugger.visible; }

}  // namespace Debugger

}  // namespace Rml
