#pragma once
// Engine-internal: boxes that paint above everything else of their
// context and are hit first (the list of an open select), in the order
// they were raised.
#include "rml/element.h"

namespace Rml::top_layer {

void raise(Element* element);
void lower(Element* element);
bool contains(const Element* element);
// The raised elements inside the context.
std::vector<Element*> elements(const Context* context);

}  // namespace Rml::top_layer
