// Microcode identification: the segments' prefixes hashed incrementally
// against the size-sorted rows, the candidates of the two matching rows
// intersected, and the family's descriptor set up on first use.
#include <xxhash.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string_view>

#include "commands.h"
#include "dlr/display_lists/gbi.h"

namespace DLR {
namespace {

// findRow can only extend its hash, so sizes must ascend. The stable sort keeps rows of equal size
// in the order they were listed.
void sortBySize(std::vector<GBISegmentHash> &rows) {
    std::stable_sort(rows.begin(), rows.end(),
                     [](const GBISegmentHash &a, const GBISegmentHash &b) { return a.size < b.size; });
}

// The index of the longest-prefix row that matches the segment, or -1.
int findRow(const std::vector<GBISegmentHash> &rows, const uint8_t *segment) {
    XXH3_state_t *hasher = XXH3_createState();
    XXH3_64bits_reset(hasher);
    uint32_t fed = 0;
    uint64_t digest = 0;
    int found = -1;
    // Runs through all rows without stopping at a match, so a later, longer prefix replaces a
    // shorter one.
    for (size_t i = 0; i < rows.size(); i++) {
        const GBISegmentHash &row = rows[i];
        // Feeds only the bytes beyond the previous size: after a row of 0x390, one of 0x3C0 adds
        // 0x30 bytes. Taking the digest doesn't end the running hash. A row of equal size skips
        // this and reuses the digest.
        if (row.size > fed) {
            XXH3_64bits_update(hasher, segment + fed, row.size - fed);
            digest = XXH3_64bits_digest(hasher);
            fed = row.size;
        }
        if (row.hash == GBIPlaceholderHash) {
            std::printf("HASH: 0x%016llXULL SIZE: 0x%X\n", static_cast<unsigned long long>(digest), fed);
        } else if (digest == row.hash) {
            found = int(i);
        }
    }
    XXH3_freeState(hasher);
    return found;
}

using SetupFunction = void (GBI::*)();

// Indexed by the numeric value of GBIFamily, so the order must follow the enum. A null entry means
// no family handlers are added to the common ones.
constexpr SetupFunction familySetups[uint32_t(GBIFamily::Count)] = {
    nullptr,            nullptr,           &GBI::setupF3D,   &GBI::setupF3DGE007, &GBI::setupF3DPD,   &GBI::setupF3DWaveRace,
    &GBI::setupF3DEX,   &GBI::setupF3DEX2, &GBI::setupF3DZEX2, &GBI::setupS2DEX, &GBI::setupS2DEX2, &GBI::setupL3DEX2,
};

// A 16-bit value at a console offset of a segment.
uint16_t readHalf(const uint8_t *segment, uint32_t offset) {
    uint16_t v;
    // Words lie in guest memory in host byte order, which swaps the two halves of each word:
    // console offset 0x380 is read at 0x382. The copy avoids an unaligned access.
    std::memcpy(&v, segment + (offset ^ 2), 2);
    return v;
}

uint32_t readWord(const uint8_t *segment, uint32_t offset) {
    uint32_t v;
    std::memcpy(&v, segment + offset, 4);
    return v;
}

}  // namespace

GBIManager::GBIManager() : textHashes(&GBITextHashes()), dataHashes(&GBIDataHashes()) {
    static std::once_flag sorted;
    // The tables are shared by all default-constructed managers. Sorting once keeps a later
    // manager from moving rows while another one reads them.
    std::call_once(sorted, [] {
        sortBySize(GBITextHashes());
        sortBySize(GBIDataHashes());
    });
}

// Works on private tables and leaves the shared ones alone. The pointers refer to members of this
// object, so a memberwise copy would still point into the source.
GBIManager::GBIManager(std::vector<GBISegmentHash> text, std::vector<GBISegmentHash> data)
    : ownTextHashes(std::move(text)), ownDataHashes(std::move(data)), textHashes(&ownTextHashes),
      dataHashes(&ownDataHashes) {
    sortBySize(ownTextHashes);
    sortBySize(ownDataHashes);
}

CommandFunction GBIManager::getExtendedFunction() {
    return &commands::extended;
}

GBI *GBIManager::getRDPGBI() {
    GBI &gbi = gbis[uint32_t(GBIFamily::RDP)];
    // A family of None marks a descriptor not yet filled; the table is built on first request and
    // reused after that.
    if (gbi.family == GBIFamily::None) {
        gbi.family = GBIFamily::RDP;
        gbi.setupRDPCommands(false);
    }
    return &gbi;
}

// Returns null unless both segments match a row and the rows share an entry. The descriptor
// belongs to the manager and is shared by all microcodes of a family, so a later identification
// can change the flags behind a pointer handed out earlier.
GBI *GBIManager::identifyMicrocode(const uint8_t *rdram, uint32_t textAddress, uint32_t dataAddress) {
    const int textIndex = findRow(*textHashes, rdram + textAddress);
    const int dataIndex = findRow(*dataHashes, rdram + dataAddress);
    if (textIndex < 0 || dataIndex < 0) {
        std::fprintf(stderr,
                     "Unable to find a matching GBI in the current database. This game is not supported in HLE.\n");
        detectMicrocodeName(rdram, textAddress, dataAddress);
        return nullptr;
    }

    const GBIDatabaseEntry *chosen = nullptr;
    const auto &dataCandidates = (*dataHashes)[dataIndex].candidates;
    for (const GBIDatabaseEntry *entry : (*textHashes)[textIndex].candidates) {
        if (std::find(dataCandidates.begin(), dataCandidates.end(), entry) != dataCandidates.end()) {
            // Doesn't stop at the first hit: text candidates {1, 2, 3} with data candidates {2, 3}
            // give 3.
            chosen = entry;
        }
    }
    if (chosen == nullptr) {
        std::fprintf(stderr, "Unable to find a GBI that is shared between the text and data segment. Is the GBI "
                             "database configured incorrectly?\n");
        return nullptr;
    }

    GBI &gbi = gbis[uint32_t(chosen->family)];
    if (gbi.family == GBIFamily::None) {
        // The unsupported family is never marked as set up.
        gbi.family = chosen->family;
        // Has to come before the family setup, which replaces some of these entries, such as 0xFD
        // to 0xFF.
        gbi.setupRDPCommands(true);
        if (const SetupFunction setup = familySetups[uint32_t(chosen->family)]) {
            (gbi.*setup)();
        }
    }
    // Set on each identification, not only at setup: entries 62 and 78 share the F3DEX2 table but
    // differ in noN.
    gbi.lx = chosen->lx;
    gbi.noN = chosen->noN;
    gbi.rej = chosen->rej;
    gbi.matrixRecalc = chosen->matrixRecalc;
    gbi.pointLighting = chosen->pointLighting;
    return &gbi;
}

// Only prints hints for a microcode that wasn't recognised; it changes nothing.
void GBIManager::detectMicrocodeName(const uint8_t *rdram, uint32_t textAddress, uint32_t dataAddress) {
    (void)textAddress;
    const uint8_t *data = rdram + dataAddress;
    char buffer[2048];
    for (uint32_t i = 0; i < sizeof(buffer); i++) {
        // The XOR with 3 undoes the byte swap within each word, so the text reads in console
        // order.
        buffer[i] = char(rdram[(dataAddress + i) ^ 3]);
    }
    const std::string_view bytes(buffer, sizeof(buffer));
    const size_t start = bytes.find("RSP");
    if (start == std::string_view::npos) {
        return;
    }
    size_t end = start;
    // The name ends at the first byte of 10 or less, such as a newline or a zero. The cast keeps
    // bytes above 127 from counting as negative.
    while (end < bytes.size() && uint8_t(bytes[end]) > 10) {
        end++;
    }
    const std::string_view name = bytes.substr(start, end - start);
    std::fprintf(stderr, "Detected name in data: %.*s\n", int(name.size()), name.data());
    const bool version2 = name.find("2.") != std::string_view::npos;
    if (name.find("F3DEX") != std::string_view::npos && version2) {
        std::fprintf(stderr, "Detected text size is 0x%X\n", 1 + readWord(data, 0x410) + readHalf(data, 0x414));
        std::fprintf(stderr, "Estimated data size is 0x%X\n", uint32_t(readHalf(data, 0x380)));
    }
    if (name.find("S2DEX") != std::string_view::npos && version2) {
        std::fprintf(stderr, "Detected text size is 0x%X\n", 1 + readWord(data, 0x31C) + readHalf(data, 0x320));
    }
}

}  // namespace DLR
