#include "top_layer.h"

#include <algorithm>

namespace Rml::top_layer {

namespace {
std::vector<Element*>& raised() {
    static std::vector<Element*>* list = new std::vector<Element*>;
    return *list;
}
}  // namespace

void raise(Element* element) {
    lower(element);
    raised().push_back(element);
}

void lower(Element* element) { std::erase(raised(), element); }

bool contains(const Element* element) {
    return std::find(raised().begin(), raised().end(), element) != raised().end();
}

std::vector<Element*> elements(const Context* context) {
    std::vector<Element*> out;
    for (Element* e : raised())
        if (e->GetContext() == context) out.push_back(e);
    return out;
}

}  // namespace Rml::top_layer
