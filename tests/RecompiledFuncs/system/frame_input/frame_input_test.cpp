// The per-frame input step: stick normalising and direction bits, derived
// bits with key repeat, press events and their consumption; the input event
// list, the button remap and the held-bit map.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "call.h"
#include "fakes.h"
#include "recompiled/funcs.h"
#include "guestmem/guest_memory.h"

using namespace kit;

namespace {

// Runs the recompiled input functions against a prepared guest memory and checks what they leave
// there. Most tests go through `frame()`, which fills the first player's raw record, runs the
// input step and decodes the resulting input record. Repeat counters, pending events and armed
// bits stay in guest memory between frames, so the order of the `frame()` calls within a test is
// part of what it checks. The event list, remap and held-bit tests call their functions directly
// on hand-written tables.
constexpr uint32_t kRaw = 0x802AEDB0, kInputs = 0x802AED30;
constexpr uint32_t kCount = 0x802AEDD0, kPorts = 0x802AEDD8, kReadCount = 0x802AECFC, kReadPorts = 0x802AED00;
// Dead zones are one float per player and centres an x, y pair per player; the travel is one x, y
// pair of integers shared by both players.
constexpr uint32_t kDeadZones = 0x802AED10, kCentres = 0x802AED18, kTravel = 0x800F7820;
constexpr uint32_t kDerived = 0x800F7828, kRepeat = 0x802AEDF8, kEvents = 0x802AEDE8, kArmed = 0x802AEDF0;
// `kListTop` holds the address of the next free halfword. From start to end is 0x20 bytes, so the
// list takes 16 entries.
constexpr uint32_t kListTop = 0x8014C38C, kListStart = 0x8014C398, kListEnd = 0x8014C3B8;
// The second player's halfword lies two bytes below the first's: a higher player index means a
// lower address.
constexpr uint32_t kHeldTable = 0x800CA6F0, kButtons1 = 0x8014C376, kButtons2 = 0x8014C374;

constexpr uint32_t kUp = 0x0800, kDown = 0x0400, kA = 0x8000;
constexpr uint32_t kDerivedUp = 0x100000, kDerivedDown = 0x200000, kDerivedChain = 0x400000, kDerivedLeft = 0x800000;

uint32_t bits_of(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}
float float_of(uint32_t u) {
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

struct Input {
    uint32_t buttons;
    float out_x, out_y, x, y;
};

class FrameInput : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        // Different travel for x and y, so that mixing up the axes changes the results.
        m.w(kTravel) = 80;
        m.w(kTravel + 4) = 60;
        for (uint32_t p = 0; p < 2; ++p) {
            // With the centre at 0.5 this gives an inert band from 0.375 to 0.625, all exact in
            // binary, so the edge cases can be compared for equality. In raw units it is 20 either
            // side on x and 15 on y.
            set_float(kDeadZones + 4 * p, 0.125f);
            set_float(kCentres + 8 * p, 0.5f);
            set_float(kCentres + 8 * p + 4, 0.5f);
        }
        // Order matters: the third pair takes as its source the bit the first one sets, and the
        // fourth takes the stick's left bit, which must therefore exist before the pairs are
        // applied.
        const uint32_t pairs[4][2] = {
            {kUp, kDerivedUp}, {kDown, kDerivedDown}, {kDerivedUp, kDerivedChain}, {0x40000, kDerivedLeft}};
        for (uint32_t i = 0; i < 4; ++i) {
            m.w(kDerived + 8 * i) = pairs[i][0];
            m.w(kDerived + 8 * i + 4) = pairs[i][1];
        }
        m.w(kCount) = 1;
        m.w(kPorts) = 0;
    }

    void set_float(uint32_t a, float f) const { m.w(a) = bits_of(f); }
    void set_raw(uint32_t p, uint32_t buttons, int32_t x = 0, int32_t y = 0) const {
        const uint32_t r = kRaw + 16 * p;
        m.w(r) = buttons;
        m.w(r + 4) = uint32_t(x);
        m.w(r + 8) = uint32_t(y);
        // Marks the record as holding new data. The input step clears this word and skips a player
        // whose word is 0.
        m.w(r + 12) = 1;
    }
    Input input(uint32_t p) const {
        const uint32_t r = kInputs + 20 * p;
        // The first two floats are the values after the dead zone, the last two the plain
        // fractions of the travel before it.
        return {m.w(r), float_of(m.w(r + 4)), float_of(m.w(r + 8)), float_of(m.w(r + 12)), float_of(m.w(r + 16))};
    }
    // One frame of player 1 with these raw values.
    Input frame(uint32_t buttons, int32_t x = 0, int32_t y = 0) {
        set_raw(0, buttons, x, y);
        caller.call(func_80083370);
        return input(0);
    }

    GameMemory m;
    Caller caller{m};
};

// The dead-zone formula as given: below lo, f x 0.5 / lo in double; above
// hi, 0.5 + 0.5 x (f - (1 - lo)) / lo with the difference in float.
float after_dead_zone(float f, float c, float dz) {
    const float lo = c - dz, hi = c + dz;
    if (f < lo) return float(double(f) * 0.5 / double(lo));
    // Equality checks depend on this mix of float and double. For f = 0.75 and lo = 0.375: 0.5 +
    // 0.5 x 0.125 / 0.375, about 0.667.
    if (f > hi) return float(0.5 + 0.5 * double(f - (1.0f - lo)) / double(lo));
    return 0.5f;
}

TEST_F(FrameInput, StickNormalisingAndDirectionBits) {
    // Direction bits start at f = 0.25 and 0.75 inclusive: x = -40 gives 40 / 160 = 0.25 and sets
    // the left bit, x = -39 gives 0.256 and does not. The cases share one repeat counter, so no
    // two left cases may be adjacent; the second would count as held and lose its derived bit.
    struct Case {
        int32_t x, y;
        int32_t clamped_x, clamped_y;
        float out_x, out_y;  // NAN: as the formula gives
        uint32_t bits;
    } cases[] = {
        {0, 0, 0, 0, 0.5f, 0.5f, 0},
        {-20, 15, -20, 15, 0.5f, 0.5f, 0},  // exactly at c - dz and c + dz
        {20, -15, 20, -15, 0.5f, 0.5f, 0},
        {-80, 60, -80, 60, 0.0f, 1.0f, 0x40000 | 0x10000 | kDerivedLeft},
        {80, -60, 80, -60, 1.0f, 0.0f, 0x80000 | 0x20000},
        {-100, 127, -80, 60, 0.0f, 1.0f, 0x40000 | 0x10000 | kDerivedLeft},  // clamped
        {-21, 16, -21, 16, NAN, NAN, 0},
        {21, -16, 21, -16, NAN, NAN, 0},
        {-40, 30, -40, 30, NAN, NAN, 0x40000 | 0x10000 | kDerivedLeft},  // f 0.25 and 0.75
        {-39, 29, -39, 29, NAN, NAN, 0},
        {40, -30, 40, -30, NAN, NAN, 0x80000 | 0x20000},
    };
    for (const Case& c : cases) {
        const Input in = frame(kA, c.x, c.y);
        // The fraction comes from the clamped value: x = -100 counts as -80 and gives 0 / 160 = 0.
        const float fx = float(80 + c.clamped_x) / 160.0f, fy = float(60 + c.clamped_y) / 120.0f;
        EXPECT_EQ(int32_t(m.w(kRaw + 4)), c.clamped_x) << c.x;
        EXPECT_EQ(int32_t(m.w(kRaw + 8)), c.clamped_y) << c.y;
        EXPECT_EQ(m.w(kRaw + 12), 0u);
        EXPECT_EQ(in.x, fx) << c.x;
        EXPECT_EQ(in.y, fy) << c.y;
        // NAN compares unequal to everything, itself included, so the marker has to be detected
        // with `isnan`.
        EXPECT_EQ(in.out_x, std::isnan(c.out_x) ? after_dead_zone(fx, 0.5f, 0.125f) : c.out_x) << c.x;
        EXPECT_EQ(in.out_y, std::isnan(c.out_y) ? after_dead_zone(fy, 0.5f, 0.125f) : c.out_y) << c.y;
        EXPECT_EQ(in.buttons, kA | c.bits) << c.x << "," << c.y;
    }
}

// Above the dead zone the range is measured with lo, also off centre.
TEST_F(FrameInput, OffCentreStickUsesTheLowSideForBothHalves) {
    set_float(kCentres, 0.625f);  // lo 0.5, hi 0.75
    // (80 + 60) / 160 = 0.875, then 0.5 + 0.5 x (0.875 - 0.5) / 0.5 = 0.875. Measuring from hi
    // over the upper half would give 0.75 instead.
    EXPECT_EQ(frame(0, 60).out_x, 0.875f);   // f 0.875
    EXPECT_EQ(frame(0, -40).out_x, 0.25f);   // f 0.25
    EXPECT_EQ(frame(0, 30).out_x, 0.5f);     // f 0.6875, inside
}

TEST_F(FrameInput, DerivedBitHeld21FramesShowsOnFrames1_13And21) {
    std::vector<int> shown;
    for (int f = 1; f <= 21; ++f) {
        const uint32_t b = frame(kUp).buttons;
        EXPECT_EQ(b & 0xFFFF, kUp) << "the pad's own bit stays";
        if (b & kDerivedUp) {
            shown.push_back(f);
            EXPECT_EQ(b & 0xF00000, kDerivedUp | kDerivedChain) << "derived from the bits set so far";
        } else {
            EXPECT_EQ(b & 0xF00000, 0u) << f;
        }
    }
    // The first repeat comes 12 frames after the press, the next one 8 frames later.
    EXPECT_EQ(shown, (std::vector<int>{1, 13, 21}));
    EXPECT_EQ(frame(0).buttons, 0u);
    EXPECT_EQ(m.w(kRepeat), 0u) << "released: the repeat restarts";
    // After the release a new press shows at once, and the following held frame hides it again.
    EXPECT_NE(frame(kDown).buttons & kDerivedDown, 0u);
    EXPECT_EQ(frame(kDown).buttons & kDerivedDown, 0u);
}

TEST_F(FrameInput, PressEventsNeedAReleaseAndAreConsumedOnce) {
    // An event needs its bit armed, and a frame with the button up arms it. Once raised, the event
    // stays pending through holding and release until it is consumed.
    struct Step {
        uint32_t buttons;
        bool consume;
        uint32_t events;  // after the frame (and the consumption)
    } steps[] = {
        {kA, false, 0},      // down in the first frame: not armed yet
        {0, false, 0},       // released: armed
        {kA, false, kA},     // pressed: one event
        {kA, false, kA},     // held: still the one event
        {kA, true, 0},       // consumed and disarmed
        {kA, false, 0},      // held: nothing new
        {0, false, 0},
        {kA, false, kA},     // pressed again after a release
        {0, false, kA},      // the event waits to be consumed
    };
    int n = 0;
    for (const Step& s : steps) {
        frame(s.buttons);
        if (s.consume) caller.call(func_800832A0, {0, kA});
        EXPECT_EQ(m.w(kEvents) & kA, s.events) << "step " << n++;
    }
}

TEST_F(FrameInput, ConsumingTakesOnlyTheMasksBits) {
    m.w(kEvents + 4) = 0x00C0;
    m.w(kArmed + 4) = 0xFFFF;
    // Pending 0xC0 and mask 0x81 share just 0x80, which leaves the events and the armed bits. Bit
    // 0x01 had no event, so it stays armed.
    caller.call(func_800832A0, {1, 0x0081});
    EXPECT_EQ(m.w(kEvents + 4), 0x0040u);
    EXPECT_EQ(m.w(kArmed + 4), 0xFF7Fu) << "only pressed bits of the mask are disarmed";
}

TEST_F(FrameInput, PlayerWithoutNewDataKeepsItsRecord) {
    m.w(kCount) = 2;
    // The first player sits on port 3 yet is still read from raw record 0: records go by player
    // index, not by port number.
    m.w(kPorts) = 3;
    m.w(kPorts + 4) = 1;
    const uint32_t rec = kInputs + 20;
    for (uint32_t i = 0; i < 5; ++i) m.w(rec + 4 * i) = 0xA0 + i;
    m.w(kRepeat + 4) = 5;
    m.w(kEvents + 4) = 0x77;
    set_raw(1, kUp);
    // Undoes the new-data mark `set_raw` has just written; otherwise the held button would replace
    // the marker values in the record.
    m.w(kRaw + 16 + 12) = 0;
    frame(kA);
    for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(m.w(rec + 4 * i), 0xA0 + i);
    EXPECT_EQ(m.w(kRepeat + 4), 5u);
    EXPECT_EQ(m.w(kEvents + 4), 0x77u);
    EXPECT_EQ(input(0).buttons, kA);
    EXPECT_EQ(m.w(kReadCount), 2u) << "the copies for the controller threads";
    EXPECT_EQ(m.w(kReadPorts), 3u);
    EXPECT_EQ(m.w(kReadPorts + 4), 1u);
}

TEST_F(FrameInput, NoControllerLeavesTheRecordsAlone) {
    m.w(kCount) = 0;
    set_raw(0, kA);
    // Ten words cover both players' 20-byte records.
    for (uint32_t i = 0; i < 10; ++i) m.w(kInputs + 4 * i) = 0x5A5A0000 + i;
    caller.call(func_80083370);
    for (uint32_t i = 0; i < 10; ++i) EXPECT_EQ(m.w(kInputs + 4 * i), 0x5A5A0000 + i);
    EXPECT_EQ(m.w(kRaw + 12), 1u);
    EXPECT_EQ(m.w(kReadCount), 0u);
}

TEST_F(FrameInput, EventListTakesSetBitsUntilFull) {
    // Bits are taken from the lowest up, each appending base + bit number, and the result is how
    // many bit positions were examined. 0xA1 has bits 0, 5 and 7, so base 32 gives 32, 37, 39 and
    // the scan ends after 8. With one slot left, 0x16 stops after bit 1, hence 2.
    struct Case {
        uint32_t free_slots, mask, base;
        std::vector<uint16_t> appended;
        uint32_t looked_at;
    } cases[] = {
        {16, 0xA1, 32, {32, 37, 39}, 8},
        {16, 0x80000000, 0, {31}, 32},
        {16, 0, 5, {}, 0},
        {0, 0xFFFF, 0, {}, 0},       // full: nothing, at once
        {1, 0x16, 48, {49}, 2},      // room for one
        {2, 0x10001, 0xFFFF, {0xFFFF, 0x000F}, 17},  // base + n in 16 bits
    };
    for (const Case& c : cases) {
        const uint32_t top = kListEnd - 2 * c.free_slots;
        m.w(kListTop) = top;
        // Fills two halfwords beyond the end as well, so that an overrun shows.
        for (uint32_t a = kListStart; a < kListEnd + 4; a += 2) m.hu(a) = 0xEEEE;
        EXPECT_EQ(caller.call(func_80081B6C, {c.mask, c.base}), c.looked_at) << std::hex << c.mask;
        EXPECT_EQ(m.w(kListTop), top + 2 * uint32_t(c.appended.size()));
        for (size_t i = 0; i < c.appended.size(); ++i) EXPECT_EQ(m.hu(top + 2 * uint32_t(i)), c.appended[i]);
        EXPECT_EQ(m.hu(kListEnd), 0xEEEE) << "nothing past the list";
    }
}

TEST_F(FrameInput, RemapOrsTheTableEntriesOfTheSetBits) {
    const uint32_t table = 0x80169FB0;
    // Entry n belongs to bit n. Values 4 and 8 occur twice on purpose of the check: 0x0083 selects
    // 4, 8 and 4, which must combine to 0xC by OR, not add up to 0x10.
    const uint16_t entries[16] = {4, 8, 0x10, 0x80, 8, 0x20, 0x40, 4, 0x100, 0, 0, 0x800, 0x1000, 0x2000, 0x4000, 0x8000};
    for (uint32_t i = 0; i < 16; ++i) m.hu(table + 2 * i) = entries[i];
    EXPECT_EQ(caller.call(func_80081BE4, {0x0000, table}), 0u);
    EXPECT_EQ(caller.call(func_80081BE4, {0x0083, table}), 0x4u | 0x8u | 0x4u);
    EXPECT_EQ(caller.call(func_80081BE4, {0x8110, table}), 0x8000u | 0x100u | 0x8u);
    EXPECT_EQ(caller.call(func_80081BE4, {0xFFFF0001, table}), 0x4u) << "only the low 16 bits";
}

TEST_F(FrameInput, HeldBitsMapIntoTheGameButtonHalfwords) {
    for (uint32_t n = 1; n <= 21; ++n) m.hu(kHeldTable + 2 * n) = uint16_t(n);  // entry 21 must not be read
    // Bit n uses entry n + 1, so an index one too low would bring this value into the result for
    // bit 0.
    m.hu(kHeldTable) = 0x4000;
    m.w(kInputs) = 0x1 | 0x4 | 0x80000 | 0x100000;  // bits 0, 2, 19 (and 20, beyond the map)
    m.w(kInputs + 20) = 0x2;
    // One word store covers both players' halfwords, so stale ones must be overwritten, even for
    // the absent player.
    m.w(kButtons2) = 0xFFFFFFFF;
    m.w(kReadCount) = 1;
    caller.call(func_80082B3C);
    EXPECT_EQ(m.hu(kButtons1), 1 | 3 | 20);
    EXPECT_EQ(m.hu(kButtons2), 0) << "player 2 has no controller";
    m.w(kReadCount) = 2;
    caller.call(func_80082B3C);
    EXPECT_EQ(m.hu(kButtons2), 2);
    m.w(kReadCount) = 3;
    // A third player's halfword would fall at 0x8014C372, inside this word.
    m.w(kButtons2 - 4) = 0x12345678;
    caller.call(func_80082B3C);
    EXPECT_EQ(m.w(kButtons2 - 4), 0x12345678u) << "at most two players";
}

}  // namespace
