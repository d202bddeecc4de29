/*
 * Reads a whole file into a vector sized from getSize, where size 0 counts as failure, and turns
 * backslashes into forward slashes.
 */
#include "dlr/textures/file_system.h"

#include <algorithm>

namespace DLR {

bool FileSystem::loadIntoVector(const std::string &path, std::vector<uint8_t> &bytes) {
    const uint64_t size = getSize(path);
    if (size == 0) {
        return false;
    }
    bytes.resize(size);
    return load(path, bytes.data(), size);
}

std::string toForwardSlashes(std::string text) {
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

}  // namespace DLR
