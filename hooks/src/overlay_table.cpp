/*
 * Describes the game's code sections to the runtime's overlay store and keeps the store in step
 * with cartridge copies. Each copy first unloads the overlays it overwrites, then loads the
 * sections it brings whole to their link address. The list of loaded overlays carries this state
 * from one copy to the next.
 */
#include "hooks/overlay_table.h"

#include <array>
#include <cstdio>
#include <cstdlib>

#include "hooks/env_switches.h"
#include "hooks/hook_points.h"

namespace hooks::overlays {
namespace {

// A row's position is its section index and pairs it with the function list at the same position.
// The rows are not in ROM order, so sorting them would break that pairing.
constexpr std::array<CodeSection, kNumCodeSections> kCodeSections{{
    {0x001000, 0x80001000, 0x9E260, 3678},
    {0x184130, 0x803F0F30, 0x60, 1},
    {0x196470, 0x803F0F30, 0xA58, 16},
    {0x1B7120, 0x803F0F30, 0x74, 2},
    {0x1C0520, 0x803F0F30, 0xB24, 12},
    {0x1DFC60, 0x803F0F30, 0x54, 1},
    {0x1EF350, 0x803F0F30, 0x4F4, 4},
    {0x2496F0, 0x803F0F30, 0x8, 1},
    {0x2517E0, 0x803F0F30, 0x748, 5},
    {0x20A290, 0x803F0F30, 0x4CC, 5},
    {0x21E150, 0x803F0F30, 0x54, 1},
    {0x22D8C0, 0x803F0F30, 0x2B4, 2},
    {0x25F350, 0x803F0F30, 0x15C, 2},
    {0x267920, 0x803F0F30, 0x94, 1},
    {0x272370, 0x803F0F30, 0x8C, 2},
    {0x278A40, 0x803F0F30, 0x410, 5},
    {0x281C10, 0x803F0F30, 0xA30, 10},
    {0x2A49D0, 0x803F0F30, 0xC80, 10},
    {0x2CDA70, 0x803F0F30, 0x124, 3},
    {0x2F19C0, 0x803F0F30, 0x294, 2},
    {0x302F70, 0x803F0F30, 0x70C, 6},
    {0x312C20, 0x803F6470, 0x268, 4},
    {0x32A3A0, 0x803FC120, 0x1D0, 3},
    {0x100C80, 0x802B5B80, 0xC6C, 19},
    {0x133820, 0x803E1540, 0x2A48, 59},
}};

// The store's copy, with the end record; the runtime sorts the code
// sections in place when a game starts.
std::array<zrv::overlays::SectionTableEntry, kNumCodeSections + 1> g_section_table{};
constexpr uint32_t kOverlayIndices[] = {0xFFFFFFFFu};

bool g_trace_overlays = hooks::env_present("ZRV_TRACE_OVERLAYS");

bool& trace_dma() {
    static bool on = hooks::env_present("ZRV_TRACE_DMA");
    return on;
}

std::vector<LoadedOverlay>& loaded() {
    static std::vector<LoadedOverlay> list;
    return list;
}

}  // namespace

std::span<const CodeSection, kNumCodeSections> code_sections() {
    return kCodeSections;
}

void register_overlay_sections(std::span<const std::span<zrv::overlays::FuncEntry>> functions) {
    // The loop below indexes the lists by section, so a shorter set would be read past its end.
    if (functions.size() != kNumCodeSections) {
        std::fprintf(stderr, "[ovl] %zu function lists for %zu code sections\n", functions.size(), kNumCodeSections);
        std::exit(1);
    }
    for (size_t i = 0; i < kNumCodeSections; ++i) {
        const CodeSection& s = kCodeSections[i];
        // Stores a pointer into the caller's list, not a copy, so the lists must outlive the
        // store's use of the table.
        g_section_table[i] = {s.rom, s.ram, s.size, functions[i].data(), functions[i].size(), nullptr, 0, i, 0};
    }
    // The end record lies after the 25 sections and is not included in the counts passed below.
    g_section_table[kNumCodeSections] = {0xFFFFFFFFu, 0, 0, nullptr, 0, nullptr, 0, kNumCodeSections, 0};
    zrv::overlays::register_overlays(g_section_table.data(), kNumCodeSections, kNumCodeSections, kOverlayIndices,
                                     std::size(kOverlayIndices));
}

// This is the live list: a later cartridge copy may add or erase entries, so iterators into it
// must not be kept across one.
const std::vector<LoadedOverlay>& loaded_overlays() {
    return loaded();
}

void set_trace_overlays(bool on) {
    g_trace_overlays = on;
}

void set_trace_dma(bool on) {
    trace_dma() = on;
}

}  // namespace hooks::overlays

extern "C" void on_rom_dma(uint32_t rom, uint32_t ram, uint32_t size) {
    using namespace hooks::overlays;
    if (trace_dma()) {
        std::printf("[dma] rom 0x%06X -> 0x%08X size 0x%X\n", rom, ram, size);
        std::fflush(stdout);
    }
    // Sets bit 31 so that a destination given as 0x003F0F30 compares equal to the link address
    // 0x803F0F30.
    const uint32_t dest = ram | 0x80000000u;
    const uint32_t dest_end = dest + size;

    std::vector<LoadedOverlay>& list = loaded();
    for (auto it = list.begin(); it != list.end();) {
        // The ranges are half-open. An overlay of 0x60 bytes at 0x803F0F30 stays when a copy
        // starts at 0x803F0F90, but a single overwritten byte unloads all of it. This runs before
        // any loading because many overlays share one address.
        if (dest < it->ram + it->size && dest_end > it->ram) {
            if (g_trace_overlays) {
                std::printf("[ovl] unload rom 0x%06X ram 0x%08X\n", it->rom, it->ram);
            }
            zrv::overlays::unload_overlays(int32_t(it->ram), it->size);
            it = list.erase(it);
        } else {
            ++it;
        }
    }

    for (const CodeSection& s : kCodeSections) {
        // Skips the main code and any section not wholly inside the copied range. The sums are
        // 64-bit so that they cannot wrap.
        if (s.rom == kMainCodeRom || s.rom < rom || uint64_t(s.rom) + s.size > uint64_t(rom) + size) {
            continue;
        }
        const uint32_t at = dest + (s.rom - rom);
        // A copy from ROM 0x196400 to 0x803F0EC0 puts section 0x196470 at 0x803F0F30, its link
        // address, so it loads. Anywhere else the bytes count as plain data.
        if (at != s.ram) {
            continue;
        }
        zrv::overlays::load_overlays(s.rom, int32_t(at), s.size);
        list.push_back({at, s.size, s.rom});
        if (g_trace_overlays) {
            std::printf("[ovl] load rom 0x%06X ram 0x%08X size 0x%X\n", s.rom, at, s.size);
        }
    }
    if (g_trace_overlays) {
        std::fflush(stdout);
    }
}
