#pragma once
// The boot program's cartridge image: the sound program's (boot values,
// audio data and banks) with the game data the path from power on into a
// fight reads.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "game_image_closing.h"
#include "game_image_computer.h"
#include "game_image_fight.h"
#include "game_image_graphics.h"
#include "game_image_input.h"
#include "game_image_match.h"
#include "game_image_records.h"
#include "game_image_selection.h"
#include "game_image_sprites.h"
#include "game_image_stage.h"
#include "sound_game.h"

namespace game_image {

inline std::vector<uint8_t> make_rom() {
    std::vector<uint8_t> rom = sound_game::make_rom();
    rom.resize(kRomSize, 0);
    sound_game::Writer o{rom};
    game_image_graphics::write_task(rom);
    using W = sound_game::Writer;
    // The sound commands' parameter write position starts at its buffer.
    o.w(W::g(0x800F7BD0), 0x802AFF50);
    write_input(o);
    // The scene's layers: record, list head, positions, map word. The last
    // entry's map word is -1, which ends the pass: seven layers.
    for (uint32_t k = 0; k < 8; ++k) {
        const uint32_t e = W::g(0x800A3280 + 20 * k);
        o.w(e, 0x80156AD0 + 72 * k);
        o.w(e + 4, 0x80156A90 + 8 * k);
        o.w(e + 8, 0x8015D690);
        o.w(e + 12, 0x8015D6B8 + 4 * k);
        o.w(e + 16, k < 7 ? 0x80257708 + 4 * k : selection::kLayersEnd);
    }
    // The first title screen's scrolling text: an empty line, then the end.
    o.b(W::g(0x800B4D51), 0xFF);
    // Every arena's scene; the fight arenas are stages.
    uint32_t next = kRecords;
    for (uint32_t arena = 0; arena < 64; ++arena) {
        o.w(W::g(0x800F94A0 + 4 * arena), next);
        const uint32_t after = write_scene(o, W::g(next), next);
        if (is_fight_arena(arena)) write_stage(o, W::g(next));
        next = after;
    }
    write_frame_commands(o);
    // Overlay 0: ROM start, end and load address; no zero fill.
    o.w(W::g(0x800A1F60), kSceneSetRom);
    o.w(W::g(0x800A1F64), kSceneSetRom + kSceneSetSize);
    o.w(W::g(0x800A1F68), kSceneSetRam);
    for (uint32_t scene : {kSecondTitleScene, kCaptionScene, kSelectionScene}) {
        write_scene(o, kSceneSetRom + (scene - kSceneSetRam), scene);
    }
    // Every fighter presentation's text: an empty line, then the end.
    o.b(W::g(next + 1), 0xFF);
    for (uint32_t n = 0; n < 28; ++n) o.w(W::g(0x800AACF0 + 4 * n), next);
    next += 8;
    // Every character's presentation picture: image 0, which is an empty
    // stream, and a record without parts.
    o.b(kEmptyStreamRom, 0x01);
    o.h(kEmptyStreamRom + 1, 0x0000);
    o.h(kEmptyStreamRom + 3, 0xFFFF);
    o.w(W::g(0x800A267C), kEmptyStreamRom);
    for (uint32_t c = 0; c < 30; ++c) {
        o.w(W::g(0x800A6080 + 4 * c), next);
        o.w(W::g(0x800A60F8 + 4 * c), next);
    }
    next += 16;
    // The select menu: a cursor frame of four sides around the first item,
    // and the match kind of each choice (one-on-one first).
    const uint16_t frame[4][4] = {{64, 2, 16, 98}, {64, 2, 16, 130}, {2, 34, 16, 98}, {2, 34, 78, 98}};
    for (uint32_t i = 0; i < 4; ++i) {
        for (uint32_t j = 0; j < 4; ++j) o.h(W::g(0x800A5E34 + 8 * i + 2 * j), frame[i][j]);
    }
    o.h(W::g(0x800A5E54), 0xFFFF);
    // Its colour cycle: the standard palette 0x800B90D0, a step every 4
    // passes, two colours.
    o.w(W::g(0x800B41D0), 0x800B90D0);
    o.h(W::g(0x800B41D4), 4);
    o.h(W::g(0x800B41D6), 0x7801);
    o.h(W::g(0x800B41D8), 0x03FF);
    for (uint32_t block = 0x803F1078; block <= 0x803F10B8; block += 16) write_picture(o, block);
    const uint16_t kinds[5] = {0, 1, 4, 2, 3};
    for (uint32_t i = 0; i < 5; ++i) o.h(W::g(0x800A5E58 + 2 * i), kinds[i]);
    // The demonstration script is empty.
    o.h(W::g(0x800A9C0C), 0xFFFF);
    write_match(o);
    write_selection(o);
    write_fight(o);
    write_computer(o);
    write_sprites(o);
    closing::write_closing(o);
    return rom;
}

// The image as a ROM file at path, for the tests that start the program.
inline void write_rom(const std::filesystem::path& path) {
    const std::vector<uint8_t> rom = make_rom();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(rom.data()), std::streamsize(rom.size()));
}

}  // namespace game_image
