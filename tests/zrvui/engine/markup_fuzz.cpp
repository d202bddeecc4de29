// Markup from the fuzzer into an element and as a whole document; the
// result is serialised and read back, and the cascade runs over it.
#include <cstddef>
#include <cstdint>

#include "rml/core.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Rml::Context* context = [] {
        Rml::Initialise();
        static struct Quiet : Rml::SystemInterface {
            bool LogMessage(Rml::Log::Type, const Rml::String&) override { return true; }
        } quiet;
        Rml::SetSystemInterface(&quiet);
        return Rml::CreateContext("fuzz", {640, 480});
    }();
    std::string text(reinterpret_cast<const char*>(data), size);
    Rml::ElementDocument* document = context->CreateDocument();
    Rml::Element* box = document->AppendChild(document->CreateElement("div"));
    box->SetInnerRML(text);
    box->SetInnerRML(box->GetInnerRML());
    document->UpdateDocument();
    context->UnloadDocument(document);
    if (Rml::ElementDocument* loaded = context->LoadDocumentFromMemory(text, "fuzz.rml")) {
        loaded->UpdateDocument();
        context->UnloadDocument(loaded);
    }
    context->Update();
    return 0;
}
