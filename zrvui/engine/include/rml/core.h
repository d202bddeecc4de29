#pragma once
// The engine's start and end, its contexts, its interfaces and plugins.
#include "rml/context.h"
#include "rml/debugger.h"
#include "rml/drawable.h"
#include "rml/element.h"
#include "rml/element_document.h"
#include "rml/element_form_control_input.h"
#include "rml/element_form_control_select.h"
#include "rml/element_image.h"
#include "rml/element_svg.h"
#include "rml/event.h"
#include "rml/factory.h"
#include "rml/input.h"
#include "rml/plugin.h"
#include "rml/property_parser.h"
#include "rml/render_interface.h"
#include "rml/string_utilities.h"
#include "rml/style_sheet.h"
#include "rml/system_interface.h"

namespace Rml {

// Documents and style sheets are read from regular files of at most this
// size; anything else is refused with one line and left out. The UI's own
// files are a few KiB: the cap leaves room for large generated sheets while
// a wrong path (a device, a FIFO, a huge file) cannot exhaust memory.
constexpr size_t MaxSourceFileSize = size_t(4) << 20;

// The system interface stays owned by the caller; without one the engine
// uses a default that logs to the standard error stream.
void SetSystemInterface(SystemInterface* system_interface);
SystemInterface* GetSystemInterface();

// The render interface stays owned by the caller; without one Render draws
// nothing. Replacing it releases the textures the engine made through the
// previous one.
void SetRenderInterface(RenderInterface* render_interface);
RenderInterface* GetRenderInterface();

// Releases the texture cached for an image source on the render interface
// (on every one for null); its next use loads it again. True when a
// texture was released.
bool ReleaseTexture(const String& source, RenderInterface* render_interface = nullptr);
// Releases every texture cached for image sources (on every render
// interface for null).
void ReleaseTextures(RenderInterface* render_interface = nullptr);

bool Initialise();
// Releases every context (and with them their documents), then tells the
// plugins; registries are cleared.
void Shutdown();

// Null when the name is taken.
Context* CreateContext(const String& name, Vector2i dimensions);
Context* GetContext(const String& name);
bool RemoveContext(const String& name);
int GetNumContexts();

// Plugins stay owned by the caller.
void RegisterPlugin(Plugin* plugin);
void UnregisterPlugin(Plugin* plugin);

}  // namespace Rml
