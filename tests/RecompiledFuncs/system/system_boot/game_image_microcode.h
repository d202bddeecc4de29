#pragma once
// The boot image's microcode in guest memory and the rows that make the
// renderer know it as F3D, the family whose commands the game's display-list
// code writes (segments by BC, calls by 06, the end by B8, rectangles by E4
// with B3 and B2). The program's own tables stay as they are: the boot
// program adds these rows before its renderer starts.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>
#include <xxhash.h>

#include "dlr/display_lists/gbi.h"
#include "game_image_graphics.h"
#include "guestmem/guest_memory.h"

namespace game_image_graphics {

// The microcode in guest memory, byte by byte as the console holds it.
inline void write_microcode(uint8_t* rdram) {
    for (uint32_t i = 0; i < kTextSize; ++i) zrv::mem_bu(rdram, kText + i) = text_byte(i);
    for (uint32_t i = 0; i < kDataSize; ++i) zrv::mem_bu(rdram, kData + i) = data_byte(i);
}

// The first known microcode of the F3D family.
inline const DLR::GBIDatabaseEntry* f3d_entry() {
    return std::find_if(std::begin(DLR::GBIDatabase), std::end(DLR::GBIDatabase),
                        [](const DLR::GBIDatabaseEntry& e) { return e.family == DLR::GBIFamily::F3D; });
}

struct Rows {
    DLR::GBISegmentHash text, data;
};

// The rows of the microcode, hashed over guest memory as write_microcode
// leaves it.
inline Rows rows() {
    std::vector<uint8_t> scratch(0x300000);
    write_microcode(scratch.data());
    const uint8_t* text = scratch.data() + zrv::guest_offset(kText);
    const uint8_t* data = scratch.data() + zrv::guest_offset(kData);
    return {{kTextSize, XXH3_64bits(text, kTextSize), {f3d_entry()}},
            {kDataSize, XXH3_64bits(data, kDataSize), {f3d_entry()}}};
}

// Adds the rows to the known microcodes; before the renderer starts, whose
// first identification sorts the rows.
inline void register_rows() {
    Rows r = rows();
    DLR::GBITextHashes().push_back(r.text);
    DLR::GBIDataHashes().push_back(r.data);
}

}  // namespace game_image_graphics
