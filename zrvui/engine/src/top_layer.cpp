/*
 * Holds one list of raised elements for all contexts, and has subtree_reach work out reaches again
 * when an element enters or leaves it.
 */
#include "top_layer.h"

#include <algorithm>

#include "subtree_reach.h"

namespace Rml::top_layer {

namespace {
std::vector<Element*>& raised() {
    static std::vector<Element*>* list = new std::vector<Element*>;
    return *list;
}
}  // namespace

void raise(Element* element) {
    // Keeps an element from being listed twice; raising it again moves it to the end.
    lower(element);
    raised().push_back(element);
    subtree_reach::forget(*element);
}

void lower(Element* element) {
    if (std::erase(raised(), element) != 0) subtree_reach::forget(*element);
}

bool contains(const Element* element) {
    return std::find(raised().begin(), raised().end(), element) != raised().end();
}

std::vector<Element*> elements(const Context* context) {
    std::vector<Element*> out;
    // Every entry is dereferenced, so an element must be lowered before it is destroyed.
    for (Element* e : raised())
        if (e->GetContext() == context) out.push_back(e);
    return out;
}

}  // namespace Rml::top_layer
