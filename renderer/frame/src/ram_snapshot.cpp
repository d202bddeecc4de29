/*
 * Keeps copies of memory ranges back to back in one buffer; entries hold offsets, which stay valid
 * when the buffer grows.
 */
#include "dlr/frame/ram_snapshot.h"

#include <cstring>

namespace DLR {

RAMSnapshot::Entry RAMSnapshot::add(uint32_t id, uint32_t address, const uint8_t *bytes, uint32_t size) {
    const uint32_t offset = totalBytes;
    totalBytes += size;
    if (buffer.size() < totalBytes) {
        buffer.resize(static_cast<size_t>(totalBytes) * 3 / 2);
    }
    if (size > 0) {
        std::memcpy(buffer.data() + offset, bytes, size);
    }
    entries.push_back({id, address, offset, size});
    return entries.back();
}

const RAMSnapshot::Entry *RAMSnapshot::find(uint32_t id, uint32_t address) const {
    // Searches backwards so that the entry added last wins among those with a matching address and
    // an id not above the requested one.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (it->id <= id && it->address == address) {
            return &*it;
        }
    }
    return nullptr;
}

void RAMSnapshot::clear() {
    totalBytes = 0;
    entries.clear();
}

}  // namespace DLR
