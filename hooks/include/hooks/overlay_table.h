#pragma once
// The game's code sections and the overlays loaded by its cartridge copies.
// The translated functions of every section exist from the start; a call
// by guest address finds an overlay's functions only while the game has
// copied that overlay to its link address.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "zrv/overlays.h"

namespace hooks::overlays {

struct CodeSection {
    uint32_t rom;
    uint32_t ram;
    uint32_t size;
    uint32_t num_funcs;  // what the game's function table lists for it
};

inline constexpr size_t kNumCodeSections = 25;
inline constexpr uint32_t kMainCodeRom = 0x1000;

// Section 0 is the main code; 1 to 24 are overlays, 1 to 20 all at 0x803F0F30.
std::span<const CodeSection, kNumCodeSections> code_sections();

// Hands the section table (25 code sections, 25 in all, and the overlay
// index list {-1}) to the runtime's overlay store, with the functions of
// each section from the game's function table (one list per section, in
// section order). Once, before any ROM is checked.
void register_overlay_sections(std::span<const std::span<zrv::overlays::FuncEntry>> functions);

// A section the cartridge-copy hook loaded, in the order of loading.
struct LoadedOverlay {
    uint32_t ram;  // bit 31 set
    uint32_t size;
    uint32_t rom;
};
const std::vector<LoadedOverlay>& loaded_overlays();

// "[ovl]" lines (ZRV_TRACE_OVERLAYS, read when the program starts) and
// "[dma]" lines (ZRV_TRACE_DMA, read at the first copy); settable for tests.
void set_trace_overlays(bool on);
void set_trace_dma(bool on);

}  // namespace hooks::overlays
