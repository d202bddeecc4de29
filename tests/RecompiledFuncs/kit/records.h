#pragma once
// Writers and field offsets of the game's records: the process record
// (0x450 bytes) and the display object (112 bytes).
#include <algorithm>
#include <cstdint>
#include <vector>

#include "game_memory.h"

namespace kit {

namespace proc {
inline constexpr uint32_t kNext = 0x000;
inline constexpr uint32_t kBlock = 0x008;  // ra, sp, fp, gp, s0-s7
inline constexpr uint32_t kZero38 = 0x038;
inline constexpr uint32_t kGuard = 0x03C;
inline constexpr uint32_t kStackTop = 0x3A0;
inline constexpr uint32_t kAttached = 0x3C4;
inline constexpr uint32_t kKind = 0x40C;
inline constexpr uint32_t kWait = 0x40E;
inline constexpr uint32_t kBusy = 0x410;
inline constexpr uint32_t kFlag = 0x412;
inline constexpr uint32_t kWaitTag = 0x414;
inline constexpr uint32_t kOwner = 0x418;
inline constexpr uint32_t kAnim = 0x41C;
inline constexpr uint32_t kWord440 = 0x440;
inline constexpr uint32_t kWord444 = 0x444;
}  // namespace proc

inline constexpr uint32_t process_record(uint32_t i) {
    return addr::kProcessPool + i * addr::kProcessSize;
}

// The block words of a process record.
struct ProcessBlock {
    uint32_t ra, sp, fp, gp, s[8];
};
inline ProcessBlock read_block(const GameMemory& m, uint32_t record) {
    ProcessBlock b{};
    const uint32_t a = record + proc::kBlock;
    b.ra = m.w(a);
    b.sp = m.w(a + 4);
    b.fp = m.w(a + 8);
    b.gp = m.w(a + 12);
    for (uint32_t i = 0; i < 8; ++i) {
        b.s[i] = m.w(a + 16 + 4 * i);
    }
    return b;
}

// A process record linked nowhere, with the given fields.
struct ProcessFields {
    uint16_t kind = 0;
    uint16_t wait = 1;
    uint32_t owner = 0;
    uint32_t next = 0;
};
inline void write_process(const GameMemory& m, uint32_t record, const ProcessFields& f) {
    m.w(record + proc::kNext) = f.next;
    m.hu(record + proc::kKind) = f.kind;
    m.hu(record + proc::kWait) = f.wait;
    m.w(record + proc::kOwner) = f.owner;
}

// Builds the process lists directly: `active` records in that order, the
// rest of the pool free in address order; `current` as given.
inline void write_process_lists(const GameMemory& m, const std::vector<uint32_t>& active, uint32_t current) {
    uint32_t link = addr::kProcessListHead;
    for (uint32_t r : active) {
        m.w(link) = r;
        link = r;
    }
    m.w(link) = 0;
    link = addr::kProcessFreeList;
    for (uint32_t i = 0; i < addr::kProcessCount; ++i) {
        const uint32_t r = process_record(i);
        if (std::find(active.begin(), active.end(), r) == active.end()) {
            m.w(link) = r;
            link = r;
        }
    }
    m.w(link) = 0;
    m.w(addr::kProcessCurrent) = current;
}

namespace obj {
inline constexpr uint32_t kNext = 0x00;
inline constexpr uint32_t kProcess = 0x04;
inline constexpr uint32_t kSortKey = 0x1C;
inline constexpr uint32_t kFlags = 0x24;
inline constexpr uint32_t kId = 0x30;
inline constexpr uint32_t kFrame = 0x3C;
inline constexpr uint32_t kPalette = 0x40;
inline constexpr uint32_t kFrameH = 0x48;
inline constexpr uint32_t kFrameW = 0x4A;
inline constexpr uint32_t kWord4C = 0x4C;
inline constexpr uint32_t kDrawFlags = 0x50;
inline constexpr uint32_t kResource = 0x52;
inline constexpr uint32_t kImage = 0x54;
inline constexpr uint32_t kFrameOffset = 0x58;
inline constexpr uint32_t kCreateParam = 0x5C;
inline constexpr uint32_t kOwnFrame = 0x60;
}  // namespace obj

inline constexpr uint32_t object_record(uint32_t i) {
    return addr::kObjectPool + i * addr::kObjectSize;
}
inline constexpr uint32_t object_list(uint32_t k) {
    return addr::kObjectLists + 8 * k;
}

struct ObjectFields {
    uint16_t id = 0;
    uint16_t palette = 0xFFFF;
    uint16_t resource = 0xFFFF;
    uint32_t flags = 0;
    uint32_t process = 0;
};
inline void write_object(const GameMemory& m, uint32_t object, const ObjectFields& f) {
    m.hu(object + obj::kId) = f.id;
    m.hu(object + obj::kPalette) = f.palette;
    m.hu(object + obj::kResource) = f.resource;
    m.w(object + obj::kFlags) = f.flags;
    m.w(object + obj::kProcess) = f.process;
}

// Links `objects` in that order into the list whose head is at `head`.
inline void write_object_list(const GameMemory& m, uint32_t head, const std::vector<uint32_t>& objects) {
    uint32_t link = head;
    for (uint32_t o : objects) {
        m.w(link) = o;
        link = o;
    }
    m.w(link) = 0;
}

// The references held on the 94 palette cache slots (count halfword +4 of
// each 8-byte slot).
inline int palette_references(const GameMemory& m) {
    int n = 0;
    for (uint32_t s = 0; s < 94; ++s) {
        n += m.h(0x8015D9F8 + 8 * s + 4);
    }
    return n;
}

// A sprite frame: image word, height, width, hot spots, palette source.
struct SpriteFrame {
    uint32_t image = 0;
    uint16_t h = 0, w = 0;
    int16_t hx = 0, hy = 0;
    uint32_t palette = 0;
};
inline void write_frame(const GameMemory& m, uint32_t at, const SpriteFrame& f) {
    m.w(at) = f.image;
    m.hu(at + 4) = f.h;
    m.hu(at + 6) = f.w;
    m.h(at + 8) = f.hx;
    m.h(at + 10) = f.hy;
    m.w(at + 12) = f.palette;
}

// The fighter process fields (process-local words of a fighter's record).
namespace fighter {
inline constexpr uint32_t kInputPtr = 0x3B8;
inline constexpr uint32_t kOpponent = 0x3BC;
inline constexpr uint32_t kOpponentProcess = 0x3C0;
inline constexpr uint32_t kSavedParamTable = 0x3E0;
inline constexpr uint32_t kSavedBudget = 0x3E4;
inline constexpr uint32_t kLastReactionCode = 0x3F0;
inline constexpr uint32_t kAnimPeriod = 0x3F2;
inline constexpr uint32_t kActionCode = 0x3F6;
inline constexpr uint32_t kFloor = 0x3F8;
inline constexpr uint32_t kControlBits = 0x3FA;
inline constexpr uint32_t kMoveSlot = 0x3FE;
inline constexpr uint32_t kMoveId = 0x400;
inline constexpr uint32_t kComboDamage = 0x402;
inline constexpr uint32_t kHits404 = 0x404;
inline constexpr uint32_t kSecondHits = 0x406;
inline constexpr uint32_t kComboHits = 0x408;
inline constexpr uint32_t kResumeCode = 0x412;
inline constexpr uint32_t kScratchValue = 0x420;  // push_speed in the reactions
inline constexpr uint32_t kEdgeDistLeft = 0x434;
inline constexpr uint32_t kEdgeDistRight = 0x438;  // tick_hook in flights
inline constexpr uint32_t kBudget = 0x440;
inline constexpr uint32_t kParamTable = 0x444;
}  // namespace fighter

// The object fields the fighter code reads.
namespace fobj {
inline constexpr uint32_t kAccelY = 0x08;
inline constexpr uint32_t kVelX = 0x0C;
inline constexpr uint32_t kVelY = 0x10;
inline constexpr uint32_t kX = 0x14;  // 16.16 words; the integer halfword first
inline constexpr uint32_t kY = 0x18;
inline constexpr uint32_t kCharacter = 0x38;
}  // namespace fobj

// A fighter process with its own object and its opponent's.
struct FighterFields {
    uint32_t owner = 0;
    uint32_t opponent = 0;
    uint32_t opponent_process = 0;
    uint32_t input_ptr = 0;
    uint16_t kind = 1;
    uint16_t floor = 0;
    uint16_t control_bits = 0;
    uint16_t action_code = 0;
    uint16_t move_id = 0;
};
inline void write_fighter(const GameMemory& m, uint32_t record, const FighterFields& f) {
    m.hu(record + proc::kKind) = f.kind;
    m.w(record + proc::kOwner) = f.owner;
    m.w(record + fighter::kOpponent) = f.opponent;
    m.w(record + fighter::kOpponentProcess) = f.opponent_process;
    m.w(record + fighter::kInputPtr) = f.input_ptr;
    m.hu(record + fighter::kFloor) = f.floor;
    m.hu(record + fighter::kControlBits) = f.control_bits;
    m.hu(record + fighter::kActionCode) = f.action_code;
    m.hu(record + fighter::kMoveId) = f.move_id;
}

// Two fighters facing each other: processes a and b (kinds 1 and 2) with
// objects oa and ob, each the other's opponent; a is current.
inline void write_fighter_pair(const GameMemory& m, uint32_t a, uint32_t oa, uint32_t b, uint32_t ob) {
    write_fighter(m, a, {.owner = oa, .opponent = ob, .opponent_process = b, .kind = 1});
    write_fighter(m, b, {.owner = ob, .opponent = oa, .opponent_process = a, .kind = 2});
    m.w(addr::kProcessCurrent) = a;
}

}  // namespace kit
