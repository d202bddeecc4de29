#pragma once
// Guest-memory copies of tracked framebuffers that a workload keeps, taken
// at the start of each display list and tagged with the framebuffer-pair
// index current then.
#include <cstdint>
#include <vector>

namespace DLR {

struct RAMSnapshot {
    struct Entry {
        uint32_t id = 0;
        uint32_t address = 0;
        uint32_t offset = 0;
        uint32_t size = 0;
    };

    uint32_t totalBytes = 0;
    std::vector<uint8_t> buffer;
    std::vector<Entry> entries;

    // Copies size bytes and returns the new entry.
    Entry add(uint32_t id, uint32_t address, const uint8_t *bytes, uint32_t size);
    // The last entry at address whose id is not above the given one.
    const Entry *find(uint32_t id, uint32_t address) const;
    const uint8_t *data(const Entry &entry) const { return buffer.data() + entry.offset; }
    // Keeps the buffer's storage.
    void clear();
};

}  // namespace DLR
