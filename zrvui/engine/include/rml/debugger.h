#pragma once
// The engine's debugger: attached to one context, shown or hidden.
#include "rml/types.h"

namespace Rml::Debugger {

bool Initialise(Context* context);
void Shutdown();
bool SetContext(Context* context);
Context* GetContext();
void SetVisible(bool visibility);
bool IsVisible();

}  // namespace Rml::Debugger
