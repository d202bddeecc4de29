#pragma once
// Plugins: told of the engine's start and end, contexts and documents.
#include "rml/types.h"

namespace Rml {

class Plugin {
public:
    enum EventClasses { EVT_BASIC = 1 << 0, EVT_DOCUMENT = 1 << 1, EVT_ELEMENT = 1 << 2, EVT_ALL = 7 };

    virtual ~Plugin() = default;
    // The notifications the plugin wants; only those are sent.
    virtual int GetEventClasses() { return EVT_ALL; }
    virtual void OnInitialise() {}
    virtual void OnShutdown() {}
    virtual void OnContextCreate(Context* context) {}
    virtual void OnContextDestroy(Context* context) {}
    virtual void OnDocumentOpen(Context* context, const String& document_path) {}
    // Sent for every document a context creates or loads, before it is
    // handed to the caller.
    virtual void OnDocumentLoad(ElementDocument* document) {}
    virtual void OnDocumentUnload(ElementDocument* document) {}
    virtual void OnElementCreate(Element* element) {}
    virtual void OnElementDestroy(Element* element) {}
};

}  // namespace Rml
