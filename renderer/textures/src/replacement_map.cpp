#include "dlr/textures/replacement_map.h"

namespace DLR {

void ReplacementMap::addReference(const Texture *) {}

void ReplacementMap::removeReference(const Texture *) {}

void ReplacementMap::evict(std::vector<std::unique_ptr<Texture>> &) {}

}  // namespace DLR
