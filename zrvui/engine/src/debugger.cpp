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
    if (debugger.context == context) debugger.context = nullptr;
}
}  // namespace debugger_detail

namespace Debugger {

bool Initialise(Context* context) {
    if (!context) return false;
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
