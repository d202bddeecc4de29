// Style sheet text from the fuzzer, parsed and applied to a small tree.
#include <cstddef>
#include <cstdint>

#include "fuzz_context.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Rml::Context* context = fuzz_context();
    Rml::StreamMemory stream(data, size);
    stream.SetSourceURL("fuzz.rcss");
    auto sheet = std::make_shared<Rml::StyleSheetContainer>();
    sheet->LoadStyleSheetContainer(&stream);
    Rml::ElementDocument* document = context->CreateDocument();
    // Combining the sheet with itself sends whatever the text produced through the merge code too,
    // even when the load above returned false.
    document->SetStyleSheetContainer(sheet->CombineStyleSheetContainer(*sheet));
    document->SetInnerRML("<div class='a x' id='i'><p class='b'>t</p><scrollbarvertical><sliderbar/></scrollbarvertical></div>");
    // Child 1 of the div is the scrollbar, after the paragraph, and its first child is the
    // sliderbar.
    Rml::Element* bar = document->GetChild(0)->GetChild(1)->GetChild(0);
    bar->SetPseudoClass("hover", true);
    document->UpdateDocument();
    // Each result is dereferenced, so an id without a value for this element would crash here.
    for (int id = 1; id < Rml::NumPropertyIds; ++id) bar->GetProperty(static_cast<Rml::PropertyId>(id))->ToString();
    context->UnloadDocument(document);
    context->Update();
    return 0;
}
