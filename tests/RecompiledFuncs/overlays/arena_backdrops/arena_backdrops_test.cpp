// The backdrop-only arena overlays: what each setup routine loads, starts
// and creates, the lists that share one window, the chance of section 13,
// the empty routines, and the looping process bodies.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "recompiled/funcs.h"

using namespace kit;

// Setup routines are called against faked loaders, spawners and random draws, and the tests
// compare the logged arguments, and for some routines the call order, with expected tables.
// Scripted return values stand for load ends, new processes and new objects, so a value returned
// by one fake can be followed into the next call or into guest memory. Process bodies that loop
// without end are stopped by the fake clock's tick budget, while hooks sample object positions in
// mid-cycle.
ZRV_FAKE(func_800807B4)
ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_8000CB70)
ZRV_FAKE(func_8000CA4C)
ZRV_FAKE(func_8000A7E4)
ZRV_FAKE(func_8006E50C)
ZRV_FAKE(func_8006E490)
ZRV_FAKE(func_8006DBC8)
ZRV_FAKE(func_80080538)
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_8000E59C)
ZRV_FAKE_NORETURN(func_80002C9C)
ZRV_FAKE_SLEEP(func_8005A88C)

namespace {

constexpr uint32_t kProcess = 0x8012D328;
constexpr uint32_t kObj = 0x8014C3F0;

class ArenaBackdrops : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        // This is the current-process pointer; the bodies under test write their per-process
        // fields, such as +0x41C and +0x444, relative to it.
        m.w(0x8014C31C) = kProcess;
    }
    // Reduces each logged call to its first four arguments, in call order, so a whole log can be
    // compared with a table in one step. Arguments passed on the stack are left out and have to be
    // read from the call itself.
    std::vector<std::array<uint32_t, 4>> args(const std::string& name) {
        std::vector<std::array<uint32_t, 4>> out;
        for (const FakeCall& c : fakes().calls_of(name)) out.push_back({c.a[0], c.a[1], c.a[2], c.a[3]});
        return out;
    }
    GameMemory m;
    Caller c{m};
};

using Args = std::vector<std::array<uint32_t, 4>>;

TEST_F(ArenaBackdrops, SetupRoutinesLoadStartAndSpawn) {
    struct Case {
        const char* name;
        zrv_func_t* f;
        // The calls list is compared with the complete log, so an extra, missing or reordered call
        // to a fake fails the case. An empty list means that the routine calls none of them.
        std::vector<std::string> calls;
        // An image row ends with the destination and the room left there. A process row holds the
        // first two arguments, and a spawn row the first three.
        Args images, processes, spawns;
    };
    const std::vector<Case> cases = {
        {"s01", func_803F0F30_s01, {"func_800807B4", "func_8005A380", "func_8000CB70"},
         {{0x803F0F90, 0x803F1A9C, 0x803F1FD0, 0xDC00}}, {{10, 0x8000CCCC}}, {{0x803F1FB0, 0x803F1A9C, 0}}},
        {"s03", func_803F0F7C_s03, {"func_8005A380"}, {}, {{22, 0x803F0F30}}, {}},
        {"s05", func_803F0F30_s05, {"func_800807B4", "func_8005A380", "func_8000A7E4"},
         {{0x800F688C, 0x800F6B78, 0x803F1360, 0x12C00}}, {{10, 0x8000AE28}}, {}},
        {"s07", func_803F0F30_s07, {}, {}, {}, {}},
        {"s10", func_803F0F30_s10, {"func_800807B4", "func_8000CA4C"},
         {{0x803F0F90, 0x803F19BC, 0x803F1D70, 0x12C00}}, {}, {{0x803F1D40, 0x803F19BC, 0}}},
        {"s12", func_803F0F30_s12, {"func_800807B4", "func_8005A380"},
         {{0x803F1090, 0x803F1BA0, 0x803F1F10, 0x19000}}, {{10, 0x803F0F7C}}, {}},
        {"s14", func_803F0F30_s14, {"func_800807B4", "func_800807B4", "func_8000CB70"},
         {{0x803F0FC0, 0x803F1844, 0x803F2210, 0x19000}, {0x803F0FE0, 0x803F1844, 0x803F3210, 0x18000}}, {},
         {{0x803F21E0, 0x803F1844, 0}}},
        {"s14 empty", func_803F0FB4_s14, {}, {}, {}, {}},
    };
    for (const Case& k : cases) {
        fakes().reset();
        // Of these routines only s14's first loads twice, so there the scripted end shows up as
        // the second destination. 0x803F3210 lies 0x1000 past the start, which cuts the room from
        // 0x19000 to 0x18000.
        fakes().script("func_800807B4", {0x803F3210});
        c.call(k.f);
        EXPECT_EQ(fakes().names(), k.calls) << k.name;
        EXPECT_EQ(args("func_800807B4"), k.images) << k.name;
        Args processes;
        // Just two arguments are compared here; zeros fill the row, so whatever the other argument
        // registers hold cannot fail the test.
        for (auto a : args("func_8005A380")) processes.push_back({a[0], a[1], 0, 0});
        EXPECT_EQ(processes, k.processes) << k.name;
        Args spawns;
        // Both object spawners feed one list, since the check on names already tells which of them
        // was called.
        for (auto a : args("func_8000CB70")) spawns.push_back({a[0], a[1], a[2], 0});
        for (auto a : args("func_8000CA4C")) spawns.push_back({a[0], a[1], a[2], 0});
        EXPECT_EQ(spawns, k.spawns) << k.name;
    }
}

// The image loader loads nothing in game states 1 and 11 and answers the
// start: the second list of a window then starts at the window start.
TEST_F(ArenaBackdrops, SecondListStartsWhereTheFirstEnded) {
    // The window's end stays fixed at 0x803F2210 + 0x19000 = 0x8040B210. A first list ending at
    // 0x803F5000 therefore leaves 0x16210 for the second, and one that loads nothing leaves the
    // full 0x19000.
    struct Case { uint32_t first_end; Args want; };
    const Case cases[] = {
        {0x803F2210, {{0x803F0FC0, 0x803F1844, 0x803F2210, 0x19000}, {0x803F0FE0, 0x803F1844, 0x803F2210, 0x19000}}},
        {0x803F5000, {{0x803F0FC0, 0x803F1844, 0x803F2210, 0x19000}, {0x803F0FE0, 0x803F1844, 0x803F5000, 0x16210}}},
    };
    for (const Case& k : cases) {
        fakes().reset();
        fakes().script("func_800807B4", {k.first_end});
        c.call(func_803F0F30_s14);
        EXPECT_EQ(args("func_800807B4"), k.want);
    }
}

TEST_F(ArenaBackdrops, Section13BuildsOnlyOnTheDraw) {
    // An answer of 0x4000 means the draw failed: the routine must stop after that single call,
    // without loading or spawning anything.
    fakes().script("func_8006E50C", {0x4000});
    c.call(func_803F0F30_s13);
    EXPECT_EQ(fakes().names(), std::vector<std::string>{"func_8006E50C"});
    EXPECT_EQ(fakes().calls.at(0).a[0], 222u);

    // Clearing the log keeps the failed draw out of the second half, where 0x8000 lets the build
    // go ahead.
    fakes().reset();
    fakes().script("func_8006E50C", {0x8000});
    // The first list takes 0x800 bytes, so the second starts at 0x803F22B0 and its room falls from
    // 0x16800 to 0x16000.
    fakes().script("func_800807B4", {0x803F1AB0 + 0x800});
    c.call(func_803F0F30_s13);
    EXPECT_EQ(args("func_800807B4"),
              (Args{{0x803F0FD0, 0x803F1854, 0x803F1AB0, 0x16800}, {0x803F0FF0, 0x803F1854, 0x803F22B0, 0x16000}}));
    const auto spawn = fakes().calls_of("func_8000CB70");
    ASSERT_EQ(spawn.size(), 1u);
    EXPECT_EQ(spawn[0].a[0], 0x803F1A80u);
    EXPECT_EQ(spawn[0].a[1], 0x803F1854u);
    EXPECT_EQ(spawn[0].a[2], 0u);
}

TEST_F(ArenaBackdrops, TextPanelWaitsThenRunsInItsColour) {
    // This is the body that the s03 setup starts as a process; it ends in a fake that never
    // returns, so no tick budget is needed.
    EXPECT_EQ(c.run_to_exit(func_803F0F30_s03), "func_80002C9C");
    EXPECT_EQ(fakes().ticks, 24u);
    EXPECT_EQ(m.w(kProcess + 0x444), 0x21080800u);
    EXPECT_EQ(fakes().calls.back().a[0], 0x800C7DF4u);
    EXPECT_EQ(fakes().calls.back().a[1], 0u);
}

// Section 11: a random descriptor table (index 1..6 from 0x803FC4DC), four
// objects along the layer at the ground height - 75.
TEST_F(ArenaBackdrops, Section11PicksADescriptorTable) {
    // Only entry 3 is filled, matching the scripted draw of 3, so reading any other entry would
    // not give the expected descriptors.
    m.w(0x803FC4DC + 4 * 3) = 0x803F2000;
    for (uint32_t i = 0; i < 4; ++i) {
        m.w(0x803F2000 + 4 * i) = 0x803F3000 + 8 * i;
        // These horizontal offsets are added to the layer's 500, giving 510, 610, 710 and 810. The
        // height is the ground's 200 less 75, which is 125.
        m.hu(0x803FC4F8 + 2 * i) = uint16_t(10 + 100 * i);
    }
    m.hu(0x8015D6D4) = 500;
    m.hu(0x802576CE) = 200;
    fakes().script("func_8006E490", {3});
    // Five objects are scripted, 0x70 bytes apart: the first comes from a fixed descriptor, and
    // the other four from the chosen table.
    fakes().script("func_8006DBC8", {kObj, kObj + 0x70, kObj + 0xE0, kObj + 0x150, kObj + 0x1C0});
    c.call(func_803F0F30_s11);
    EXPECT_EQ(args("func_8005A380").at(0)[1], 0x803F1180u);
    EXPECT_EQ(m.w(kObj + 0x24) & 1, 1u);
    const auto makes = fakes().calls_of("func_8006DBC8");
    ASSERT_EQ(makes.size(), 5u);
    EXPECT_EQ(makes[0].a[0], 0x803F1230u);
    for (uint32_t i = 0; i < 4; ++i) {
        const uint32_t o = kObj + 0x70 * (i + 1);
        EXPECT_EQ(makes[i + 1].a[0], 0x803F3000 + 8 * i);
        EXPECT_EQ(makes[i + 1].a[1], 0x803FBA94u);
        EXPECT_EQ(makes[i + 1].stack[0], 1u);
        EXPECT_EQ(m.hu(o + 0x14), 510 + 100 * i);
        EXPECT_EQ(m.hu(o + 0x18), 125u);
    }
    for (auto a : args("func_8000126C")) EXPECT_EQ(a[1], 0x80156A88u);
}

TEST_F(ArenaBackdrops, Section15SetupOrder) {
    m.hu(0x8015D6C4) = 1000;
    // Each load starts at the end the previous one returned, while the limit stays at 0x80409F70.
    // The third answer is not used as a destination, because there are only three loads.
    fakes().script("func_800807B4", {0x803F3000, 0x803F4000, 0x803F5000});
    // Answers are given for the first two processes, whose parameter words at +0x3CC to +0x3D4 are
    // checked below.
    fakes().script("func_8005A380", {0x8012D778, 0x8012DBC8});
    fakes().script("func_8006DBC8", {kObj, kObj + 0x70, kObj + 0xE0});
    c.call(func_803F11C4_s15);
    EXPECT_EQ(args("func_800807B4"), (Args{{0x803F1340, 0x803F1DB0, 0x803F2370, 0x17C00},
                                            {0x803F135C, 0x803F1DB0, 0x803F3000, 0x80409F70 - 0x803F3000},
                                            {0x800F5A44, 0x800F5AB8, 0x803F4000, 0x80409F70 - 0x803F4000}}));
    Args entries;
    for (auto a : args("func_8005A380")) entries.push_back({a[0], a[1], 0, 0});
    EXPECT_EQ(entries, (Args{{10, 0x8000A70C}, {10, 0x8000A70C}, {10, 0x803F1160}, {10, 0x803F1160}, {10, 0x803F0F30}}));
    EXPECT_EQ(m.w(0x8012D778 + 0x3CC), 0x0058018Cu);
    EXPECT_EQ(m.w(0x8012D778 + 0x3D0), 0x005B018Au);
    EXPECT_EQ(m.w(0x8012DBC8 + 0x3CC), 0x00580212u);
    EXPECT_EQ(m.w(0x8012DBC8 + 0x3D0), 0x005B0210u);
    EXPECT_EQ(m.w(0x8012D778 + 0x3D4), 0x80156AB0u);
    EXPECT_EQ(m.w(0x8012DBC8 + 0x3D4), 0x80156AB0u);
    struct O { uint32_t desc; uint16_t x, y, layer; };
    // With the layer at 1000, the x offsets are 128, 128 and 179, while the heights do not depend
    // on the layer. The last two objects share a descriptor and stand 51 apart.
    const O want[] = {{0x803F1420, 1128, 129, 1}, {0x803F13C8, 1128, 111, 2}, {0x803F13C8, 1179, 111, 2}};
    const auto makes = fakes().calls_of("func_8006DBC8");
    ASSERT_EQ(makes.size(), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        const uint32_t o = kObj + 0x70 * i;
        EXPECT_EQ(makes[i].a[0], want[i].desc);
        EXPECT_EQ(m.hu(o + 0x14), want[i].x);
        EXPECT_EQ(m.hu(o + 0x18), want[i].y);
        EXPECT_EQ(m.hu(o + 0x1C), want[i].layer);
        EXPECT_EQ(args("func_8000126C").at(i)[0], o);
        EXPECT_EQ(args("func_8000126C").at(i)[1], 0x80156AB0u);
    }
}

// The object maker answers its object and keeps s0-s7.
TEST_F(ArenaBackdrops, Section15ObjectMaker) {
    m.hu(0x8015D6C4) = 40;
    fakes().script("func_8006DBC8", {kObj});
    // The second argument is relative to the layer, so 40 + 5 gives 45; the height and the last
    // argument are stored unchanged.
    EXPECT_EQ(c.call(func_803F10B4_s15, {0x803F1420, 5, 77, 3}), kObj);
    EXPECT_EQ(m.hu(kObj + 0x14), 45u);
    EXPECT_EQ(m.hu(kObj + 0x18), 77u);
    EXPECT_EQ(m.hu(kObj + 0x1C), 3u);
}

// The looping bodies: run until the tick budget, checked per cycle.
TEST_F(ArenaBackdrops, LoopingBodies) {
    // Section 11: 63 + n frames, then the script at 8.
    fakes().tick_budget = 300;
    // Draws of 1 and 64 give waits of 64 and 127. Together they use 191 of the 300 ticks, so the
    // third wait is still reached.
    fakes().script("func_8006E490", {1, 64, 10});
    c.prepare();
    EXPECT_THROW(func_803F1180_s11(m.rdram(), &c.ctx()), TickBudgetExceeded);
    const auto waits = fakes().calls_of("func_8005A88C");
    ASSERT_GE(waits.size(), 3u);
    EXPECT_EQ(waits[0].a[0], 64u);
    EXPECT_EQ(waits[1].a[0], 127u);
    EXPECT_EQ(m.w(kProcess + 0x41C), 0x803F11F0u);
    EXPECT_EQ(fakes().calls_of("func_8000E59C").at(0).a[0], 8u);

    // Section 12: height 74, sound 185/186, the script, hidden at 13926.
    fakes().reset();
    fakes().tick_budget = 100;
    fakes().script("func_8006DBC8", {kObj});
    fakes().script("func_8006E490", {2, 1, 2});
    uint16_t hidden_y = 0, shown_y = 0;
    // The two hooks read the same field at different points of the cycle: during the wait, when
    // the object is out of sight, and as the script starts, when it must be back. Each cycle
    // overwrites the sample, so the last one is what gets checked.
    fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) { hidden_y = m.hu(kObj + 0x18); });
    fakes().on("func_8000E59C", [&](uint8_t*, zrv_context*) { shown_y = m.hu(kObj + 0x18); });
    c.prepare();
    EXPECT_THROW(func_803F0F7C_s12(m.rdram(), &c.ctx()), TickBudgetExceeded);
    EXPECT_EQ(hidden_y, 13926u);
    EXPECT_EQ(shown_y, 74u);
    EXPECT_EQ(args("func_8000126C").at(0)[1], 0x80156AC8u);
    const auto sounds = fakes().calls_of("func_800054A8");
    ASSERT_GE(sounds.size(), 2u);
    EXPECT_EQ(sounds[0].a[0], 186u);
    EXPECT_EQ(sounds[1].a[0], 185u);
    EXPECT_EQ(m.w(kProcess + 0x41C), 0x803F1090u);

    // Section 15: parked at (4095, 4095) for 112 frames, back by the layer.
    fakes().reset();
    fakes().tick_budget = 200;
    m.hu(0x8015D6BC) = 300;
    fakes().script("func_8006DBC8", {kObj});
    uint32_t parked = 0, shown = 0;
    // Both coordinates are packed into one word, x in the low half and y in the high half, so a
    // single comparison covers the pair.
    fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) { parked = m.hu(kObj + 0x14) | m.hu(kObj + 0x18) << 16; });
    fakes().on("func_8000E59C", [&](uint8_t*, zrv_context*) { shown = m.hu(kObj + 0x14) | m.hu(kObj + 0x18) << 16; });
    c.prepare();
    EXPECT_THROW(func_803F0F30_s15(m.rdram(), &c.ctx()), TickBudgetExceeded);
    EXPECT_EQ(parked, 4095u | 4095u << 16);
    // The x of 455 is the layer's 300 plus 155, and 110 is the height.
    EXPECT_EQ(shown, 455u | 110u << 16);
    EXPECT_EQ(args("func_8000126C").at(0)[1], 0x80156A98u);
    // A second wait of 112 would bring the clock to 224, past the budget of 200, so the body gets
    // through two script calls before it is stopped.
    EXPECT_EQ(fakes().calls_of("func_8000E59C").size(), 2u);
}

}  // namespace
