// Markup from the fuzzer into an element and as a whole document; the
// result is serialised and read back, and the cascade runs over it.
#include <cstddef>
#include <cstdint>

#include "fuzz_context.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Rml::Context* context = fuzz_context();
    std::string text(reinterpret_cast<const char*>(data), size);
    Rml::ElementDocument* document = context->CreateDocument();
    Rml::Element* box = document->AppendChild(document->CreateElement("div"));
    box->SetInnerRML(text);
    box->SetInnerRML(box->GetInnerRML());
    document->UpdateDocument();
    context->UnloadDocument(document);
    if (Rml::ElementDocument* loaded = context->LoadDocumentFromMemory(text, "fuzz.rml")) {
        loaded->Show();
        loaded->UpdateDocument();
        // Pointer input over whatever the markup laid out.
        for (int y = 5; y < 480; y += 60) context->ProcessMouseMove(static_cast<int>(size % 640), y, 0);
        context->ProcessMouseButtonDown(0, 0);
        context->ProcessMouseWheel(1.0f, 0);
        context->ProcessMouseButtonUp(0, 0);
        context->UnloadDocument(loaded);
    }
    context->Update();
    return 0;
}
