// Markup from the fuzzer into an element and as a whole document; the
// result is serialised and read back, the cascade runs over it, and the
// document takes pointer and key input and is painted.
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
        // Keys and text for whatever control took focus, then a frame.
        for (auto key : {Rml::Input::KI_RETURN, Rml::Input::KI_DOWN, Rml::Input::KI_LEFT, Rml::Input::KI_BACK})
            context->ProcessKeyDown(key, Rml::Input::KM_SHIFT);
        context->ProcessTextInput(text.substr(0, 8));
        context->Render();
        context->ProcessKeyDown(Rml::Input::KI_ESCAPE, 0);
        context->UnloadDocument(loaded);
    }
    context->Update();
    return 0;
}
