// The volley process, the gathering figures with the reset that keeps
// process 7, and the twin images.
#include <gtest/gtest.h>

#include <algorithm>

#include "routine_fixture.h"
#include "recompiled/funcs.h"

using namespace kit;
using namespace volley;

// Runs the routines of the volley, the gathering figures, the twin images, the held pieces and the
// scattered copies, one process at a time on the shared Routine fixture. As the fakes only record
// calls and give back scripted values, handlers set with fakes().on play the rest of the game:
// they hand out objects, move them during sleeps, advance scripts and raise the signal a routine
// waits for. Handlers also sample words that a routine changes and later puts back, which the
// final state would not show. A routine that waits on a position or a signal needs its handler in
// order to end.
ZRV_FAKE(func_80001050)
ZRV_FAKE(func_80001208)
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_80001730)
ZRV_FAKE(func_80002094)
ZRV_FAKE(func_800020E0)
ZRV_FAKE(func_80002184)
ZRV_FAKE(func_80002C14)
ZRV_FAKE(func_80004FE4)
ZRV_FAKE(func_80005140)
ZRV_FAKE(func_800051DC)
ZRV_FAKE(func_80005204)
ZRV_FAKE(func_8000527C)
ZRV_FAKE(func_800053E4)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_80005630)
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_80005810)
ZRV_FAKE(func_80006138)
ZRV_FAKE(func_8000D0B4)
ZRV_FAKE(func_8000D1A4)
ZRV_FAKE(func_8000D1F4)
ZRV_FAKE(func_8000D244)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_8000D98C)
ZRV_FAKE(func_8000DA0C)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8000DD3C)
ZRV_FAKE(func_8000DD94)
ZRV_FAKE(func_8000E0C0)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8000E20C)
ZRV_FAKE(func_8000E374)
ZRV_FAKE(func_8000E564)
ZRV_FAKE(func_8000E59C)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8000F978)
ZRV_FAKE(func_8000F9B0)
ZRV_FAKE(func_800189D0)
ZRV_FAKE(func_8001A020)
ZRV_FAKE(func_8001A050)
ZRV_FAKE(func_80026E34)
ZRV_FAKE(func_80026FC4)
ZRV_FAKE(func_800271E8)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_8002A820)
ZRV_FAKE(func_8002FDD4)
ZRV_FAKE(func_8003DB54)
ZRV_FAKE(func_80042934)
ZRV_FAKE(func_80050420)
ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_8005A614)
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_8006D1CC)
ZRV_FAKE(func_8006D2FC)
ZRV_FAKE_NORETURN(func_8006D628)
ZRV_FAKE(func_8006D674)
ZRV_FAKE(func_8006D730)
ZRV_FAKE(func_8006D9E8)
ZRV_FAKE(func_8006DA14)
ZRV_FAKE(func_8006DA5C)
ZRV_FAKE(func_8006DBC8)
ZRV_FAKE(func_8006E02C)
ZRV_FAKE(func_8006E454)
ZRV_FAKE(func_8006E490)
ZRV_FAKE(func_8006EBB0)
ZRV_FAKE(func_8006EFA0)
ZRV_FAKE(func_8007CE38)
ZRV_FAKE(func_8007CECC)
ZRV_FAKE(func_8007F27C)
ZRV_FAKE(func_8007F9E8)
ZRV_FAKE(func_80080538)
ZRV_FAKE_NORETURN(process_exec)

namespace {

class Figures : public Routine {
protected:
    // Fresh records; each start notes the creator's +0x440.
    void records_with_places() {
        // The creator passes each place through the same word and overwrites it for the next
        // start, so it has to be noted as each start happens.
        records_from_start([this] { places.push_back(m.w(kProc + 0x440)); });
    }
    std::vector<uint32_t> places;
};

TEST_F(Figures, VolleyStartsSixtyProjectilesInSixtyTicks) {
    records_with_places();
    EXPECT_EQ(c.run_to_exit(func_8001DD64), "func_8005A69C");
    EXPECT_EQ(fakes().ticks, 60u);
    const auto starts = fakes().calls_of("func_8005A380");
    ASSERT_EQ(starts.size(), 60u);
    for (const FakeCall& s : starts) {
        EXPECT_EQ(s.a[0], 513u);
        EXPECT_EQ(s.a[1], 0x8001DDFCu);
    }
    // One sound for every two of the sixty starts.
    EXPECT_EQ(count("func_80005204"), 30u);
}

TEST_F(Figures, PairsStandSymmetricAndFighterIdsLoseTheirLowBits) {
    m.w(0x80169958) = kProc;
    m.w(0x80169C08) = kOppProc;
    m.hu(kProc + 0x40C) = 1;
    m.hu(kOppProc + 0x40C) = 0x0305;
    // Five values for five pairs: each pair stands at v and 319 - v, so 1 gives 1 and 318, and 121
    // gives 121 and 198.
    fakes().script("func_8006E490", {1, 121, 60, 7, 33});
    records_with_places();
    std::vector<uint16_t> ids_at_reset;
    fakes().on("func_8006D2FC", [&](uint8_t*, zrv_context*) {
        // The routine resets twice; only the ids at the first reset are kept.
        if (ids_at_reset.empty()) {
            ids_at_reset = {m.hu(kProc + 0x40C), m.hu(kOppProc + 0x40C)};
        }
    });
    EXPECT_EQ(c.run_to_exit(func_8001E13C), "func_8006D628");
    EXPECT_EQ(places, (std::vector<uint32_t>{1, 318, 121, 198, 60, 259, 7, 312, 33, 286}));
    for (uint32_t r : started) {
        EXPECT_EQ(m.w(r + 0x3CC), kProc);
    }
    // Setting the top bit keeps the fighters' ids from matching during the reset. Afterwards
    // 0x0305 is neither 0x8305 nor 0x0305 but 0x0300: the top bit is taken off again and the low
    // bits are gone.
    EXPECT_EQ(ids_at_reset, (std::vector<uint16_t>{0x8001, 0x8305})) << "hidden from the first reset";
    EXPECT_EQ(m.hu(kProc + 0x40C), 0);
    EXPECT_EQ(m.hu(kOppProc + 0x40C), 0x0300);
    EXPECT_EQ(m.hu(0x80169924), 17);
    EXPECT_EQ(m.w(0x802576FC), 0x800F9610u);
    EXPECT_EQ(count("func_8006D2FC"), 2u);
    EXPECT_EQ(call_of("func_8006D730").a[1], 0x8006D628u);
}

TEST_F(Figures, ResetKeepsProcessSevenOnlyWhenThereIsOne) {
    const uint32_t seven = kChildren;
    m.hu(seven + 0x40C) = 7;
    uint16_t id_at_reset = 0;
    // The id is changed only around the reset: 7 becomes 0x8007 for the call and is 7 again on
    // return.
    fakes().on("func_8006D2FC", [&](uint8_t*, zrv_context*) { id_at_reset = m.hu(seven + 0x40C); });
    fakes().script("func_8005A614", {seven});
    c.call(func_800209C8);
    EXPECT_EQ(call_of("func_8005A614").a[0], 7u);
    EXPECT_EQ(call_of("func_8005A614").a[1], 0xFFFFu);
    EXPECT_EQ(id_at_reset, 0x8007);
    EXPECT_EQ(m.hu(seven + 0x40C), 7);
    // None: no record is written and the reset still runs.
    fakes().reset();
    c.call(func_800209C8);
    EXPECT_EQ(count("func_8006D2FC"), 1u);
    EXPECT_EQ(m.hu(seven + 0x40C), 7);
}

TEST_F(Figures, FigureRisesLandsOnItsLineAndWaitsForTheSignal) {
    const uint32_t figure = 0x80392000, root = kChildren;
    m.w(kProc + 0x440) = 250;
    m.w(kProc + 0x3CC) = root;
    m.h(0x8015D6D8) = 40;  // view_x
    m.w(root + 0x444) = 0;
    fakes().on("func_8006DA5C", [&](uint8_t*, zrv_context*) { m.w(kProc + 0x418) = figure; });
    // The y the figure has after this call becomes its landing line, kept at +0x3F8.
    fakes().on("func_8000F978", [&](uint8_t*, zrv_context*) { m.h(figure + 0x18) = 150; });
    int rising = 0;
    uint64_t signal_at = 0;
    // Stands in for the engine and tells the phases apart by the length of the sleep. Sleeps of 1
    // with a vertical speed are the flight, where y has to move or the figure would never land.
    // The first sleep of 3 is the wait for the root, and the signal is raised there.
    fakes().on("func_8005A88C", [&](uint8_t*, zrv_context* ctx) {
        const uint32_t n = uint32_t(ctx->r4);
        if (n == 1 && m.w(figure + 0x10) != 0) {
            // The object moves by its speed each tick.
            m.w(figure + 0x18) = m.w(figure + 0x18) + m.w(figure + 0x10);
            ++rising;
        }
        if (n == 3 && signal_at == 0) {
            signal_at = fakes().ticks;
            m.w(root + 0x444) = 1;
        }
        if (n == 1 && m.w(figure + 0x10) == 0 && signal_at != 0) {
            // Puts x straight at 199, which is view_x 40 + 159, instead of following the walk
            // there.
            m.h(figure + 0x14) = 199;  // at the middle
        }
    });
    EXPECT_EQ(c.run_to_exit(func_8001E444), "func_8006D628");
    EXPECT_EQ(m.hu(figure + 0x38), 18);
    EXPECT_EQ(m.h(kProc + 0x3F8), 150);
    EXPECT_EQ(m.w(kProc + 0x440), 40u + 159);
    // At or past the line, since the last tick of the fall may overshoot it.
    EXPECT_GE(m.h(figure + 0x18), 150);
    EXPECT_EQ(m.w(figure + 0x10), 0u);
    EXPECT_GT(rising, 2);
    // The first wait is one sleep of 3 that sees the signal.
    EXPECT_EQ(count("func_8007F27C"), 1u);
    EXPECT_EQ(call_of("func_8007F27C").a[1], 314572u);
    EXPECT_EQ(call_of("func_8007F27C").a[0], figure);
}

// "Run at t" plays the selected script to its section end
// (func_8000DB98); the steps their own texts give as func_8000E59C step a
// frame script to its end word.
TEST_F(Figures, ScriptRunsAreTheRoutinesTheirStepsName) {
    using Runs = std::vector<std::pair<std::string, uint32_t>>;
    // `runs` lists, in order, how each script was played and the number it was run at. "returned"
    // is what run_to_exit gives when the routine comes back without reaching a no-return fake.
    const struct { const char* name; zrv_func_t* routine; const char* end; Runs runs; } cases[] = {
        {"projectile volley", func_8001DBE8, "process_exec", {{"section", 5}, {"section", 5}}},
        {"held companion", func_8001ED00, "returned", {{"end word", 4}}},
    };
    m.w(kProc + 0x3D0) = 0x80392000;  // the held companion H
    for (const auto& k : cases) {
        fakes().reset();
        EXPECT_EQ(c.run_to_exit(k.routine), k.end) << k.name;
        EXPECT_EQ(script_runs(), k.runs) << k.name;
    }
}

class Twins : public Routine {};

// Both images come from the same frame; from the overlay on they are
// stepped as a pair at the same script word.
TEST_F(Twins, ImagesShareTheFrameAndShowTheSameFrameEachTime) {
    const uint32_t loaded = 0x80600000, script = 0x80610000, a = 0x80392000, b = 0x80393000;
    m.w(kObject + 0x58) = 0x80500000;
    m.w(kObject + 0x5C) = 0x80510000;
    fakes().script("func_80006138", {loaded});
    fakes().on("func_8000F910", [&](uint8_t*, zrv_context*) { m.w(kProc + 0x41C) = script; });
    // Five different words and then zeros, so that two steps at different places in the script
    // would show different words.
    for (uint32_t i = 0; i < 6; ++i) {
        m.w(script + 4 * i) = i < 5 ? 0x100 + i : 0;
    }
    m.w(script + 24) = 0;
    fakes().script("func_8006DBC8", {a, b});
    int made = 0;
    fakes().on("func_8006DBC8", [&](uint8_t*, zrv_context*) { m.w(kProc + 0x418) = made++ == 0 ? a : b; });
    std::vector<std::pair<uint32_t, uint32_t>> steps;
    // Each step moves the script on by one word, as for a single image. The second image of a pair
    // therefore sees the same word only if the routine puts the script position back between the
    // two steps.
    fakes().on("func_8000E20C", [&](uint8_t*, zrv_context* ctx) {
        const uint32_t at = m.w(kProc + 0x41C);
        steps.push_back({uint32_t(ctx->r4), m.w(at)});
        m.w(kProc + 0x41C) = at + 4;
    });
    // Only B is given a place, x 80 in 16.16, and a value at +0x1C; A has to end up with both by
    // copying.
    m.w(b + 0x14) = 0x00500000;
    m.h(b + 0x1C) = 100;
    m.hu(b + 0x50) = 0x10;
    EXPECT_EQ(c.run_to_exit(func_8001E788), "func_8005A69C");
    const auto made_calls = fakes().calls_of("func_8006DBC8");
    ASSERT_EQ(made_calls.size(), 2u);
    // The first script word, 0x100, taken as an offset from the loaded block.
    EXPECT_EQ(made_calls[0].a[0], loaded + 0x100);
    EXPECT_EQ(made_calls[1].a[0], loaded + 0x100);
    EXPECT_EQ(made_calls[0].a[1], 0x80510000u);
    EXPECT_EQ(m.w(kObject + 0x58), 0x80500000u) << "the base is put back";
    EXPECT_EQ(m.w(kProc + 0x418), a);
    EXPECT_EQ(m.w(a + 0x14), m.w(b + 0x14));
    EXPECT_EQ(m.h(a + 0x1C), 100);
    // Before the overlay only B is stepped (the nudges); then A and B in
    // pairs at one word.
    size_t i = 0;
    while (i < steps.size() && steps[i].first == b) {
        ++i;
    }
    ASSERT_GE(i, 2u);
    // An even rest lets the loop read steps[i + 1] without running past the end.
    ASSERT_EQ((steps.size() - i) % 2, 0u);
    for (; i < steps.size(); i += 2) {
        EXPECT_EQ(steps[i].first, a);
        EXPECT_EQ(steps[i + 1].first, b);
        EXPECT_EQ(steps[i].second, steps[i + 1].second);
    }
    EXPECT_EQ(count("func_80001730"), 2u);
    EXPECT_EQ(script_runs(), (std::vector<std::pair<std::string, uint32_t>>{{"end word", 4}, {"end word", 4}}));
}

class Held : public Routine {
protected:
    // func_8006DBC8 hands out objects from `pool` with the base words it
    // is given and makes each the process's object.
    void objects_from(std::vector<uint32_t> pool) {
        objects = std::move(pool);
        fakes().on("func_8006DBC8", [&](uint8_t*, zrv_context* ctx) {
            // at() throws when a routine makes more objects than the test planned for.
            const uint32_t o = objects.at(made++);
            m.w(m.w(addr::kProcessCurrent) + 0x418) = o;
            m.w(o + 0x5C) = uint32_t(ctx->r5);
            m.w(o + 0x58) = uint32_t(ctx->r6);
            // The return value is set from inside the handler, so that it is the same object that
            // was just linked to the process.
            fakes().script("func_8006DBC8", {o});
        });
    }
    std::vector<uint32_t> objects;
    size_t made = 0;
};

TEST_F(Held, PieceSitsAtTheFrontEdgeByTheMirroring) {
    const uint32_t piece = 0x80392000;
    m.w(kProc + 0x440) = piece;
    m.h(kObject + 0x14) = 100;
    m.h(kObject + 0x4A) = 40;
    m.h(kObject + 0x18) = 50;
    m.h(kObject + 0x48) = 21;
    m.h(piece + 0x4A) = 11;
    m.h(piece + 0x48) = 7;
    // Half of the piece's width 11, rounded down, is 5. With bit 0x10 set its x is 100 - 5 = 95;
    // without it the object's width is added, 100 + 40 - 5 = 135. The heights 21 and 7 are odd as
    // well, and their halves round down to 10 and 3.
    for (const auto& [bits, x] : {std::pair{0x10, 95}, std::pair{0, 135}}) {
        fakes().reset();
        m.hu(kObject + 0x50) = uint16_t(bits);
        c.call(func_8001EF50);
        EXPECT_EQ(m.h(piece + 0x14), x) << bits;
        EXPECT_EQ(m.h(piece + 0x18), 50 + 10 - 3);
        EXPECT_EQ(fakes().ticks, 2u);
        EXPECT_EQ(call_of("func_8000E20C").a[0], kObject);
    }
}

TEST_F(Held, CompanionMakerReturnsTheOldBaseAndLeavesTheBlock) {
    const uint32_t h = 0x80392000;
    objects_from({h});
    m.w(kObject + 0x58) = 0x80500000;
    m.w(kProc + 0x41C) = 0x80610000;
    fakes().script("func_80006138", {0x80600000});
    std::vector<uint32_t> bases_while_stepping;
    fakes().on("func_8000E0C0", [&](uint8_t*, zrv_context*) { bases_while_stepping.push_back(m.w(kObject + 0x58)); });
    EXPECT_EQ(c.call(func_8001F29C, {19}), 0x80500000u);
    EXPECT_EQ(m.w(kObject + 0x58), 0x80600000u);
    // Both steps still run on the old base; the loaded block is put in only after them, and the
    // old base is returned so that the caller can restore it.
    EXPECT_EQ(bases_while_stepping, (std::vector<uint32_t>{0x80500000, 0x80500000}));
    EXPECT_EQ(call_of("func_80006138").a[0], 19u);
    EXPECT_EQ(call_of("func_80006138").a[1], 0u) << "player 1's side";
    EXPECT_EQ(m.w(kProc + 0x3D0), h);
    EXPECT_EQ(m.w(h + 4), 0x80610000u);
    EXPECT_EQ(m.h(h + 0x1C), 180);
    // Making the companion turned it into the process's object, so the routine has to put its own
    // back.
    EXPECT_EQ(m.w(kProc + 0x418), kObject);
}

// A chain of two pieces: two are held and released, the third take holds
// nothing; G is hidden at 0x4400 after each take and back at its y while
// the next one starts.
TEST_F(Held, ShortChainRunsToItsEndAndHiddenCompanionComesBack) {
    const uint32_t h = 0x80392000, g = 0x80393000, p0 = 0x80394000, p1 = 0x80395000;
    objects_from({h, g});
    fakes().script("func_80006138", {0x80600000});
    m.w(kProc + 0x41C) = 0x80610000;
    // The chain hangs from the opponent's process and goes on through +4 of each piece until a 0.
    m.w(kOppProc + 0x3CC) = p0;
    m.w(p0 + 4) = p1;
    m.w(p1 + 4) = 0;
    m.h(g + 0x18) = 0;
    fakes().on("func_8000126C", [&](uint8_t*, zrv_context* ctx) {
        if (uint32_t(ctx->r4) == g) {
            m.h(g + 0x18) = 120;
        }
    });
    std::vector<int16_t> g_y_at_pick;
    // Sampled at each pick, as the end state shows only the hidden y.
    fakes().on("func_800051DC", [&](uint8_t*, zrv_context*) { g_y_at_pick.push_back(m.h(g + 0x18)); });
    EXPECT_EQ(c.run_to_exit(func_8001EB38), "func_8006D628");
    const auto removed = fakes().calls_of("func_80001730");
    ASSERT_EQ(removed.size(), 2u);
    EXPECT_EQ(removed[0].a[0], p0);
    EXPECT_EQ(removed[1].a[0], p1);
    EXPECT_EQ(m.w(kProc + 0x440), 0u);
    EXPECT_EQ(m.h(g + 0x18), 0x4400);
    // While G is hidden its real y waits in its word at +4.
    EXPECT_EQ(m.w(g + 4), 120u);
    // Three picks but only two removals: the third take finds the chain empty.
    EXPECT_EQ(g_y_at_pick, (std::vector<int16_t>{120, 120, 120}));
    EXPECT_EQ(call_of("func_8006D730").a[1], 0x8001F0A8u);
    // H's script at 4 and G's at 1, to their end words: once at the start
    // and once in each of the two later takes.
    const std::vector<std::pair<std::string, uint32_t>> pair = {{"end word", 4}, {"end word", 1}};
    std::vector<std::pair<std::string, uint32_t>> runs;
    for (int take = 0; take < 3; ++take) runs.insert(runs.end(), pair.begin(), pair.end());
    EXPECT_EQ(script_runs(), runs);
}

class Scattered : public Routine {};

TEST_F(Scattered, CopyLandsOnceNotRisingAtItsLineAndBouncesTwice) {
    const uint32_t x = 0x80392000;
    m.w(kProc + 0x440) = x;
    m.h(x + 0x18) = 183;
    m.w(x + 0x0C) = uint32_t(-0x70000);
    std::vector<int32_t> speeds;
    // The handler leaves y alone, so the copy stays on its line at 183 and only the sign of its
    // speed decides when it lands.
    fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) { speeds.push_back(int32_t(m.w(x + 0x10))); });
    EXPECT_EQ(c.run_to_exit(func_80020A08), "func_8005A69C");
    EXPECT_EQ(m.h(kProc + 0x3F8), 200 - 17);
    // The first landing on its first tick; each bounce starts at its speed.
    ASSERT_GE(speeds.size(), 3u);
    EXPECT_EQ(speeds[0], 0);
    EXPECT_EQ(speeds[1], -0x44000);
    const size_t second = size_t(std::find(speeds.begin() + 2, speeds.end(), -167116) - speeds.begin());
    ASSERT_LT(second, speeds.size());
    // The speed starts at -278528 and gains 27852 a tick. Ten ticks leave it at -8, still rising,
    // so an eleventh is needed before the copy can land; the second bounce then shows at index 2 +
    // 11 = 13.
    EXPECT_EQ(second, 2u + (0x44000 + 27851) / 27852) << "rises until the speed is no longer negative";
    EXPECT_EQ(count("func_80005760"), 3u);
    EXPECT_EQ(call_of("func_80005760").a[0], 9u);
    EXPECT_EQ(m.w(x + 0x0C), 0u);
}

TEST_F(Scattered, LandingWaitsForTheLineAndHalvesTheSpeed) {
    const uint32_t x = 0x80392000;
    m.h(kProc + 0x3F8) = 183;
    m.w(kProc + 0x3D0) = 1;
    m.h(x + 0x18) = 180;
    m.w(x + 0x10) = 0;
    m.w(x + 0x0C) = uint32_t(-7);
    // Brings the copy from 180 to its line at 183 in three ticks.
    fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) { m.h(x + 0x18) = int16_t(m.h(x + 0x18) + 1); });
    c.call(func_80020B18, {x});
    EXPECT_EQ(fakes().ticks, 3u);
    EXPECT_EQ(call_of("func_80005760").a[0], 8u);
    // -7 is halved by an arithmetic shift, which rounds down to -4; a division would give -3.
    EXPECT_EQ(int32_t(m.w(x + 0x0C)), -4);
}

}  // namespace
