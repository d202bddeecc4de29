// The particle toolkit against fakes of its callees: the fall to the floor
// line, the particle object's colour and mirror bit, the landings and the
// pair spawner with its parameter block.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// The toolkit's routines are real here and call one another, while animation, object creation,
// random draws and the process system are fakes. A particle's set-up makes, places and throws the
// object, then restarts through process_exec in a landing routine, which falls with func_800449EC.
// What the landing needs therefore passes through the record: the object at +0x418, the script at
// +0x41C, the frame argument at +0x420, the gravity at +0x440 and the source at +0x444. Positions
// and speeds are 16.16 fixed point, so the halfword at +0x18 is the whole pixel.
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8000D1A4)
ZRV_FAKE(func_8000E59C)
ZRV_FAKE(func_80002C14)
ZRV_FAKE(func_80001730)
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_800053BC)
ZRV_FAKE(func_800428C0)
ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_80080538)
ZRV_FAKE(func_8006D5DC)
ZRV_FAKE(func_8006E02C)
ZRV_FAKE(func_8000DD3C)
ZRV_FAKE(func_8006E490)
ZRV_FAKE(func_8007F27C)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE_NORETURN(process_exec)

namespace {

constexpr uint32_t kProc = 0x8012D328;
constexpr uint32_t kChild = 0x8012D778;
constexpr uint32_t kSource = 0x8014C3F0;    // the fighter's object
constexpr uint32_t kParticle = 0x8014C460;  // the object the creation makes
constexpr uint32_t kTemplate = 0x800DB97C;
constexpr uint32_t kPalettes = 0x800A8034;
// The fall ends 17 above this halfword: 150 - 17 = 133.
constexpr int16_t kFloor = 150;  // floor line 133

}  // namespace

// The object creation as its text has it: a fresh object of the template,
// order 0, stored as the process's own object; its flags from the fixture.
uint16_t g_created_flags = 0;
// The result register is set after leave(), so nothing that leave() does to it can replace the
// particle's address. The address is sign-extended, as a 32-bit value is held in a 64-bit MIPS
// register.
extern "C" void func_8006DBC8(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8006DBC8", rdram, ctx);
    zrv::mem_hu(rdram, kParticle + 0x1C) = 0;
    zrv::mem_hu(rdram, kParticle + 0x50) = g_created_flags;
    zrv::mem_wu(rdram, kProc + 0x418) = kParticle;
    fakes().leave("func_8006DBC8", ctx);
    ctx->r2 = int32_t(kParticle);
}

namespace {

class Toolkit : public ::testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kProc;
        m.h(0x802576CE) = kFloor;
    }
    GameMemory m;
    Caller c{m};
};

// The display-list walker moves the particle by its speed between passes.
void move_on_sleep(GameMemory& m) {
    // The whole speed word is added, so 0x10000 moves the particle one pixel a tick. Without this
    // hook a particle above the line would never reach it, and the hook is installed again after
    // each reset of the fakes.
    fakes().on("func_8005A88C", [&m](uint8_t*, zrv_context*) {
        m.w(kParticle + 0x18) += m.w(kParticle + 0x10);
    });
}

struct Fall {
    const char* what;
    int16_t y;
    int32_t vy, gravity;
    uint64_t ticks;
};

TEST_F(Toolkit, FallStopsWhenNoLongerRisingAtTheFloorLine) {
    // The loop runs at least once, and the line itself counts as reached. Rising from 200 at
    // -0x30000, the speed goes to -0x20000, -0x10000 and 0, so the third tick ends the fall
    // although the particle was below the line throughout. From 123 at one pixel a tick it takes
    // ten ticks to 133. From 132 a single tick is enough only because gravity is added before the
    // sleep that moves the particle.
    const Fall cases[] = {
        {"below the line, falling", 200, 0x10000, 0x5199, 1},
        {"below the line, still", 200, 0, 0, 1},
        {"on the line, still", 133, 0, 0, 1},
        {"below the line, rising: until the speed turns", 200, -0x30000, 0x10000, 3},
        {"above the line: until it reaches it", 123, 0x10000, 0, 10},
        {"one pixel above, pulled down", 132, 0, 0x10000, 1},
    };
    for (const Fall& f : cases) {
        SCOPED_TRACE(f.what);
        fakes().reset();
        move_on_sleep(m);
        m.w(kProc + 0x418) = kParticle;
        // Only the low halfword, 6, may reach func_8000E13C; the 1 above it would show up in the
        // argument if the whole word were passed.
        m.w(kProc + 0x420) = 0x00010006;
        m.w(kProc + 0x440) = uint32_t(f.gravity);
        m.w(kParticle + 0x18) = uint32_t(f.y) << 16;
        m.w(kParticle + 0x10) = uint32_t(f.vy);
        // Nonzero, so that the check below can see the sideways speed being cleared at the stop.
        m.w(kParticle + 0x0C) = 0x12345;
        c.call(func_800449EC);
        EXPECT_EQ(fakes().ticks, f.ticks);
        EXPECT_EQ(fakes().calls_of("func_8000E184").size(), f.ticks);
        EXPECT_EQ(fakes().calls_of("func_8000E13C").at(0).a[0], 6u);
        EXPECT_EQ(m.w(kParticle + 0x10), 0u);
        EXPECT_EQ(m.w(kParticle + 0x0C), 0u);
    }
}

struct Colour {
    const char* what;
    uint16_t character;
    uint32_t table_entry;  // index whose word is used
    bool keep;             // that word is 0x800B971C
    uint16_t created_flags, source_flags;
};

TEST_F(Toolkit, ParticleObjectColouredAfterTheCharacterAndMirroredLikeTheSource) {
    // The table has 32 entries and the index is taken as unsigned: 31 is the last one used
    // directly, and 32 and 0xFFFF both fall back to entry 0.
    const Colour cases[] = {
        {"character 31", 31, 31, false, 0x0000, 0x0010},
        {"character 32 uses entry 0", 32, 0, false, 0x0010, 0x0000},
        {"character 0xFFFF uses entry 0", 0xFFFF, 0, false, 0x0010, 0x0010},
        {"the keep word leaves the palette", 5, 5, true, 0x0000, 0x0000},
    };
    for (const Colour& k : cases) {
        SCOPED_TRACE(k.what);
        fakes().reset();
        for (uint32_t i = 0; i < 32; ++i) {
            // Distinct words show which entry was read: character 31 must give 0x80301F00.
            m.w(kPalettes + 4 * i) = 0x80300000 + 0x100 * i;
        }
        if (k.keep) {
            m.w(kPalettes + 4 * k.table_entry) = 0x800B971C;
        }
        const uint32_t inherited = 0x8014C4D0;
        // Two objects take part. The one inherited at +0x418 gives the character and has to be
        // read before the creation replaces that word; the one at +0x444 gives the mirror bit.
        m.w(kProc + 0x418) = inherited;
        m.hu(inherited + 0x38) = k.character;
        m.w(kProc + 0x444) = kSource;
        m.hu(kSource + 0x50) = k.source_flags;
        m.hu(kSource + 0x38) = 3;  // not the one that colours
        m.w(kTemplate + 0) = 0xCAFE0001;
        // The two halfwords change places on the way to the object: +4 goes to +0x2A and +6 to
        // +0x28.
        m.hu(kTemplate + 4) = 0x1111;
        m.hu(kTemplate + 6) = 0x2222;
        m.w(kParticle + 0x5C) = 0x80400000;
        // func_80080538 gets this value as it stands, and its result, 17, then replaces it.
        m.hu(kParticle + 0x52) = 0xFFFF;
        g_created_flags = k.created_flags;
        fakes().script("func_80080538", {17});
        c.call(func_80044A84, {kTemplate});

        const FakeCall create = fakes().calls_of("func_8006DBC8").at(0);
        EXPECT_EQ(create.a[0], kTemplate);
        EXPECT_EQ(create.a[1], 0x800DC324u);
        EXPECT_EQ(create.a[2], 0u);
        EXPECT_EQ(create.a[3], 0u);
        EXPECT_EQ(create.stack[0], 1u);
        const FakeCall slot = fakes().calls_of("func_80080538").at(0);
        EXPECT_EQ(slot.a[0], 0x80400000u);
        EXPECT_EQ(slot.a[1], 0xCAFE0001u);
        EXPECT_EQ(slot.a[2], 0xFFFFu);
        EXPECT_EQ(slot.a[3], 1u);
        EXPECT_EQ(m.hu(kParticle + 0x52), 17);
        EXPECT_EQ(m.hu(kParticle + 0x28), 0x2222);
        EXPECT_EQ(m.hu(kParticle + 0x2A), 0x1111);
        EXPECT_EQ(m.hu(kParticle + 0x1C), 81);
        // Bit 0x0010 is copied from the source, not merged: an object created with it for an
        // unmirrored source ends up as 0xA001.
        EXPECT_EQ(m.hu(kParticle + 0x50), 0xA001 | k.source_flags);
        const uint32_t palette = m.w(kPalettes + 4 * k.table_entry);
        // The word is stored at +0x420 even when it is the keep word and no palette is loaded.
        EXPECT_EQ(m.w(kProc + 0x420), palette);
        const auto loads = fakes().calls_of("func_8006D5DC");
        if (k.keep) {
            EXPECT_TRUE(loads.empty());
        } else {
            ASSERT_EQ(loads.size(), 1u);
            EXPECT_EQ(loads[0].a[0], palette);
            EXPECT_EQ(loads[0].a[1], kParticle);
        }
    }
}

TEST_F(Toolkit, PlacementsOnTheSource) {
    m.w(kProc + 0x418) = kParticle;
    m.w(kProc + 0x444) = kSource;
    // Only whole pixels are copied: the particle takes 0x0064 and 0x00C8 but keeps its own
    // fraction 0xFFFF.
    m.w(kSource + 0x14) = 0x00640008;
    m.w(kSource + 0x18) = 0x00C80009;
    m.w(kParticle + 0x14) = 0x0000FFFF;
    m.w(kParticle + 0x18) = 0x0000FFFF;
    // The offsets are 16-bit and sign-extended: 0xFFFC arrives as -4, and 0xFFF3 in the call below
    // as -13.
    c.call(func_80044CD0, {0xFFFC, 47});
    EXPECT_EQ(m.w(kParticle + 0x14), 0x0064FFFFu);
    EXPECT_EQ(m.w(kParticle + 0x18), 0x00C8FFFFu);
    // This placement leaves taking over the source's position to func_8006E02C and then moves by
    // the offset in the same way.
    c.call(func_80043FE0, {12, 0xFFF3});
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_8000DD3C", "func_8006E02C", "func_8000DD3C"}));
    const auto moves = fakes().calls_of("func_8000DD3C");
    EXPECT_EQ(moves[0].a[0], kParticle);
    EXPECT_EQ(int32_t(moves[0].a[1]), -4);
    EXPECT_EQ(moves[0].a[2], 47u);
    EXPECT_EQ(fakes().calls_of("func_8006E02C")[0].a[0], kParticle);
    EXPECT_EQ(fakes().calls_of("func_8006E02C")[0].a[1], kSource);
    EXPECT_EQ(moves[1].a[1], 12u);
    EXPECT_EQ(int32_t(moves[1].a[2]), -13);
}

TEST_F(Toolkit, LandingRemovesTheParticleOnlyWithASource) {
    // Without a source the process ends straight after its landing frames, with no rest and no
    // removal calls, so it takes 1 tick instead of 1 + 12.
    for (uint32_t source : {kSource, 0u}) {
        SCOPED_TRACE(source);
        fakes().reset();
        m.w(kProc + 0x418) = kParticle;
        m.w(kProc + 0x444) = source;
        m.hu(kParticle + 0x40) = 9;
        m.h(kParticle + 0x18) = 200;
        EXPECT_EQ(c.run_to_exit(func_80044C24), "func_8005A69C");
        EXPECT_EQ(m.hu(kParticle + 0x1C), 78);
        EXPECT_EQ(m.w(kProc + 0x41C), 0x800DB914u);
        EXPECT_EQ(fakes().calls_of("func_8000E59C").at(0).a[0], 6u);
        std::vector<std::string> tail{"func_8000D1A4", "func_8000E59C"};
        if (source != 0) {
            tail.insert(tail.end(), {"func_8005A88C", "func_80002C14", "func_80001730"});
            EXPECT_EQ(fakes().calls_of("func_80002C14").at(0).a[0], 9u);
            EXPECT_EQ(fakes().calls_of("func_80001730").at(0).a[0], kParticle);
            EXPECT_EQ(fakes().calls_of("func_80001730").at(0).a[1], 0x80156A70u);
        }
        tail.push_back("func_8005A69C");
        // Only the end of the log is compared, because the calls of the fall come before it.
        const auto names = fakes().names();
        EXPECT_EQ(std::vector<std::string>(names.end() - long(tail.size()), names.end()), tail);
        EXPECT_EQ(fakes().ticks, source != 0 ? 1u + 12u : 1u);
    }
}

TEST_F(Toolkit, LandingWithSoundRestsAndRemoves) {
    m.w(kProc + 0x418) = kParticle;
    // This landing must leave 81 alone, whereas func_80044C24 changes the same field to 78.
    m.hu(kParticle + 0x1C) = 81;
    m.h(kParticle + 0x18) = 200;
    EXPECT_EQ(c.run_to_exit(func_80044D3C), "func_8005A69C");
    EXPECT_EQ(m.hu(kParticle + 0x1C), 81);
    const auto names = fakes().names();
    EXPECT_EQ(std::vector<std::string>(names.end() - 7, names.end()),
              (std::vector<std::string>{"func_8000D1A4", "func_800053BC", "func_8000E59C", "func_8005A88C",
                                        "func_80002C14", "func_80001730", "func_8005A69C"}));
    EXPECT_EQ(fakes().ticks, 13u);
}

TEST_F(Toolkit, FallingSetUpRestartsAtTheLanding) {
    EXPECT_EQ(c.run_to_exit(func_80044BAC), "process_exec");
    // These fields are set for the fall that follows the restart: the frame argument, the script
    // and the gravity.
    EXPECT_EQ(m.w(kProc + 0x420), 6u);
    EXPECT_EQ(m.w(kProc + 0x41C), 0x800DB914u);
    EXPECT_EQ(m.w(kProc + 0x440), 0x5199u);
    EXPECT_EQ(m.w(kProc + 0x008), 0x80044C24u);
    EXPECT_EQ(m.w(kProc + 0x00C), kProc + 0x3A0);
    // process_exec gets the address of the block at +0x008, so the entry and the word after it
    // must be filled in before the call.
    EXPECT_EQ(fakes().calls_of("process_exec").at(0).a[0], kProc + 8);
}

TEST_F(Toolkit, PairsAreBudgetedChildByChildAndGetTheParameterBlock) {
    for (uint32_t i = 0; i < 6; ++i) {
        m.w(kProc + 0x420 + 4 * i) = 0x1000 + i;
    }
    // One pair, both budgeted in.
    fakes().script("func_800428C0", {0x8000, 0x8000});
    // The second creation finds no record, so the copying of the parameters has to be skipped for
    // it.
    fakes().script("func_8005A380", {kChild, 0});
    c.call(func_800446DC, {1});
    auto creations = fakes().calls_of("func_8005A380");
    ASSERT_EQ(creations.size(), 2u);
    EXPECT_EQ(creations[0].a[0], 0x201u);
    EXPECT_EQ(creations[0].a[1], 0x80044860u);
    EXPECT_EQ(creations[1].a[1], 0x800447E8u);
    for (uint32_t i = 0; i < 6; ++i) {
        // The parent's words +0x420 to +0x434 arrive at +0x3CC to +0x3E0, so its offsets at +0x430
        // are the child's +0x3DC.
        EXPECT_EQ(m.w(kChild + 0x3CC + 4 * i), 0x1000 + i);
    }
    // Three pairs (the count is 16-bit), the budget refusing the third spawn.
    fakes().reset();
    // Each child has a test of its own, so a refusal does not take its partner along. The third
    // answer drops the first child of the second pair, and the partner 0x800447E8 becomes the
    // third creation.
    fakes().script("func_800428C0", {0x8000, 0x8000, 0x4000, 0x8000, 0x8000, 0x8000});
    c.call(func_800446DC, {0x30003});
    EXPECT_EQ(fakes().calls_of("func_800428C0").size(), 6u);
    creations = fakes().calls_of("func_8005A380");
    ASSERT_EQ(creations.size(), 5u);
    EXPECT_EQ(creations[2].a[1], 0x800447E8u);
}

TEST_F(Toolkit, PairChildrenFlyApartAndLand) {
    const uint32_t kScripts = 0x800A8024;
    for (bool reverse : {false, true}) {
        SCOPED_TRACE(reverse);
        fakes().reset();
        m.w(kProc + 0x418) = 0x8014C4D0;
        m.w(kProc + 0x444) = kSource;
        m.w(kProc + 0x3CC) = 0x19999;   // range x
        m.w(kProc + 0x3D0) = 0xCCCC;    // base x
        m.w(kProc + 0x3D4) = 0x28CCC;   // range y
        m.w(kProc + 0x3D8) = 0x44000;   // base y
        m.w(kProc + 0x3DC) = 0x00810001;  // dy 129, dx 1
        // The low halfword 2 picks the script at kScripts + 4 * 2, and the high halfword 4 goes to
        // func_8000E13C in flight.
        m.w(kProc + 0x3E0) = 0x00040002;
        m.w(kScripts + 8) = 0x800DB8F0;
        // The vertical draw comes first: 5 + 0x44000 upwards. Then 7 + 0xCCCC gives the sideways
        // speed, which func_800447E8 negates so that the two children fly apart.
        fakes().script("func_8006E490", {5, 7});
        EXPECT_EQ(c.run_to_exit(reverse ? func_800447E8 : func_80044860), "process_exec");
        const auto place = fakes().calls_of("func_8000DD3C").at(0);
        EXPECT_EQ(place.a[1], 1u);
        EXPECT_EQ(place.a[2], 129u);
        EXPECT_EQ(fakes().calls_of("func_8006E490")[0].a[0], 0x28CCCu);
        EXPECT_EQ(fakes().calls_of("func_8006E490")[1].a[0], 0x19999u);
        EXPECT_EQ(int32_t(m.w(kParticle + 0x10)), -(5 + 0x44000));
        const auto speed = fakes().calls_of("func_8007F27C").at(0);
        EXPECT_EQ(speed.a[0], kParticle);
        EXPECT_EQ(int32_t(speed.a[1]), reverse ? -(7 + 0xCCCC) : 7 + 0xCCCC);
        EXPECT_EQ(m.w(kProc + 0x008), 0x800448D4u);

        // Only the fakes are cleared. The record and the object keep what the first stage stored,
        // as the second stage finds them after a restart.
        fakes().reset();
        m.h(kParticle + 0x18) = 200;
        uint32_t flight_script = 0;
        // The script is sampled during the fall, because the field can hold another one by the
        // time the routine ends.
        fakes().on("func_8000E184", [&](uint8_t*, zrv_context*) { flight_script = m.w(kProc + 0x41C); });
        EXPECT_EQ(c.run_to_exit(func_800448D4), "func_8005A69C");
        EXPECT_EQ(flight_script, 0x800DB8F0u);
        EXPECT_EQ(fakes().calls_of("func_8000126C").at(0).a[1], 0x80156A70u);
        EXPECT_EQ(fakes().calls_of("func_8000E13C").at(0).a[0], 4u);
        EXPECT_EQ(m.w(kProc + 0x440), 0x3666u);
        EXPECT_EQ(m.hu(kParticle + 0x1C), 78);
    }
}

}  // namespace
