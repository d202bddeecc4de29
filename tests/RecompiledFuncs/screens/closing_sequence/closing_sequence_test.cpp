// The closing sequence after a bout with character 31 against fakes: which
// side plays the closing, what survives its first step, the flashes with
// the lists hidden, its waits and its end; the thrower's schedule and its
// retried figure requests; one thrown figure's flight and landing; the
// large figure's parts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "call.h"
#include "fakes.h"
#include "real_object_pool.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// Runs the closing routines one at a time on prepared game memory, with the functions they call
// replaced by fakes that record the calls. Tests script the fakes' answers and hook handlers that
// inspect or change memory during a call, since some of what is checked no longer shows after the
// run. Routines that do not return go through run_to_exit, which yields the name of the exit that
// stopped them. The process word at +0x418 holds the object a routine works on; the thrower hands
// it, with a number at +0x444, to the process of a thrown figure.
ZRV_FAKE(func_8005A570)
ZRV_FAKE(func_8006D3B4)
ZRV_FAKE(func_8000AEE4)
ZRV_FAKE(func_8006D5DC)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_800806E8)
ZRV_FAKE(func_80005630)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_80001F64)
ZRV_FAKE(func_8006D2FC)
ZRV_FAKE(func_80008E30)
ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_8002FDD4)
ZRV_FAKE(func_80005A90)
ZRV_FAKE(func_80035CC8)
ZRV_FAKE(func_8006C810)
ZRV_FAKE_NORETURN(func_80035C70)
ZRV_FAKE(func_8000F318)
ZRV_FAKE(func_8006E490)
ZRV_FAKE(func_800084E8)
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE(func_8006E50C)
ZRV_FAKE(func_80004FE4)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8000D244)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_8000E374)
ZRV_FAKE(func_8002A820)
ZRV_FAKE(func_8000F3D8)
ZRV_FAKE(func_80002C14)
ZRV_FAKE(func_80001730)
ZRV_FAKE(func_8000F9B0)
ZRV_FAKE(func_8000E0C0)
ZRV_FAKE(func_8000D12C)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE_NORETURN(func_8006D628)
ZRV_FAKE(func_800061DC)
ZRV_REAL_OBJECT_MAKER(func_8006DA14)
ZRV_FAKE(func_8000F978)
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_8006DBC8)
ZRV_FAKE(func_80080538)

namespace {

// The release by tag: every object of the first three lists whose tag AND
// a1 equals a0 is unlinked.
void release_by_tag(uint8_t* rdram, zrv_context* ctx) {
    const uint16_t tag = uint16_t(ctx->r4), mask = uint16_t(ctx->r5);
    for (uint32_t k = 0; k < 3; ++k) {
        // link is the address of the word that points at the object under test: first the list
        // head, then offset 0 of the last object kept. After an unlink it stays put, so the
        // follower is tested too and two matching neighbours both go.
        uint32_t link = object_list(k);
        while (zrv::mem_wu(rdram, link) != 0) {
            const uint32_t o = zrv::mem_wu(rdram, link);
            if ((zrv::mem_hu(rdram, o + 0x30) & mask) == tag) {
                zrv::mem_wu(rdram, link) = zrv::mem_wu(rdram, o);
            } else {
                link = o;
            }
        }
    }
}

}  // namespace

// Clears the object's motion words.
extern "C" void func_8003DB54(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8003DB54", rdram, ctx);
    // Once these are 0, a handler that adds the speed at +0x10 to the height leaves the figure
    // where it is.
    for (uint32_t w : {0x08u, 0x0Cu, 0x10u}) {
        zrv::mem_wu(rdram, uint32_t(ctx->r4) + w) = 0;
    }
    fakes().leave("func_8003DB54", ctx);
}

extern "C" void func_8006D45C(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8006D45C", rdram, ctx);
    release_by_tag(rdram, ctx);
    fakes().leave("func_8006D45C", ctx);
}

namespace {

const uint32_t kProc = process_record(7);
const uint32_t kFighter1 = process_record(1), kFighter2 = process_record(2);
const uint32_t kObject1 = object_record(1), kObject2 = object_record(2);
constexpr uint32_t kMain = 0x80156A70;

class Closing : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kProc;
        m.w(0x8016994C) = kObject1;
        m.w(0x80169BF4) = kObject2;
        m.w(0x80169958) = kFighter1;
        m.w(0x80169C08) = kFighter2;
        m.hu(kObject1 + 0x30) = 1;
        m.hu(kObject2 + 0x30) = 2;
        m.hu(kFighter1 + 0x40C) = 1;
        m.hu(kFighter2 + 0x40C) = 2;
        m.w(kObject1 + 0x24) = 0x10;
        m.w(kObject2 + 0x24) = 0x10;
        m.hu(kObject1 + 0x52) = 11;
        m.hu(kObject2 + 0x52) = 12;
        for (uint32_t i = 0; i < 7; ++i) {
            m.w(0x80156A98 + 8 * i) = 0x80390000 + i;
        }
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(Closing, SequencePlaysTheSpecialSideAndEndsInTheItemGrid) {
    // The last column is what both character words hold at the end, the character of the side that
    // does not play the closing: 31 against 5 leaves 5 in both.
    const struct { uint16_t char1, char2; uint32_t special, other_object; uint16_t k; } cases[] = {
        {31, 31, kFighter1, kObject2, 31},  // both: player 1 plays it
        {31, 5, kFighter1, kObject2, 5},
        {5, 31, kFighter2, kObject1, 5},
    };
    for (const auto& k : cases) {
        SetUp();
        m.hu(0x8016997C) = k.char1;
        m.hu(0x80169C20) = k.char2;
        write_object_list(m, kMain, {kObject1, kObject2});
        std::vector<uint16_t> special_ids;
        // The number is read during the call, when bit 0x8000 must be set on it. The comparison
        // after the run adds that bit to whatever the word then holds, so it accepts the number
        // marked or unmarked by that time, but it requires exactly one call.
        fakes().on("func_8005A570", [&](uint8_t*, zrv_context*) { special_ids.push_back(m.hu(k.special + 0x40C)); });
        int flashes = 0;
        fakes().on("func_800054A8", [&](uint8_t*, zrv_context* ctx) {
            // The seven words must be 0 at the moment of sound 127. This has to be checked from
            // inside the call, because they are back in place when the run ends.
            if (uint32_t(ctx->r4) == 127) {
                ++flashes;
                for (uint32_t i = 0; i < 7; ++i) {
                    EXPECT_EQ(m.w(0x80156A98 + 8 * i), 0u);
                }
            }
        });
        EXPECT_EQ(c.run_to_exit(func_80033988), "func_80035C70");
        EXPECT_EQ(special_ids, (std::vector<uint16_t>{uint16_t(0x8000 | m.hu(k.special + 0x40C))}));
        const auto restarts = fakes().calls_of("func_8006D3B4");
        ASSERT_EQ(restarts.size(), 2u);
        EXPECT_EQ(restarts[0].a[0], k.special);
        EXPECT_EQ(restarts[0].a[1], 0x8006D628u);
        EXPECT_EQ(restarts[1].a[0], k.special);
        EXPECT_EQ(restarts[1].a[1], 0x80033F94u);
        EXPECT_EQ(m.hu(k.other_object + 0x52), 0xFFFF);
        EXPECT_EQ(fakes().calls_of("func_800806E8")[0].a[0], k.other_object == kObject1 ? 11u : 12u);
        for (uint32_t o : {kObject1, kObject2}) {
            EXPECT_EQ(m.w(o + 0x24), 0x20u);
        }
        EXPECT_EQ(flashes, 7);
        for (uint32_t i = 0; i < 7; ++i) {
            EXPECT_EQ(m.w(0x80156A98 + 8 * i), 0x80390000 + i);
        }
        EXPECT_EQ(m.hu(0x8016997C), k.k);
        EXPECT_EQ(m.hu(0x80169C20), k.k);
        EXPECT_EQ(m.hu(0x8025772A), 0xFFFF);
        // The terms add up to 1216. ticks sums the lengths of the sleeps, not their number.
        EXPECT_EQ(fakes().ticks, 7u * 8 + 1 + 4 + 48 + 64 + 48 + 16 + 6 * 144 + 3 * 8 + 3 + 80 + 8);
        const auto created = fakes().calls_of("func_8005A380");
        ASSERT_EQ(created.size(), 2u);
        EXPECT_EQ(created[0].a[1], 0x80034010u);
        EXPECT_EQ(created[1].a[1], 0x80033858u);
        const auto names = fakes().names();
        EXPECT_EQ(std::vector<std::string>(names.end() - 6, names.end()),
                  (std::vector<std::string>{"func_80035CC8", "func_80005A90", "func_8006D2FC", "func_8006C810",
                                            "func_8005A88C", "func_80035C70"}));
    }
}

TEST_F(Closing, OnlyTheFightersSurviveTheFirstStep) {
    m.hu(0x8016997C) = 31;
    // None of the three tags has bit 0x8000, and 0x7FFF has all the others, so survival hangs on
    // that bit alone. The objects lie in three different lists, which shows that the release is
    // not confined to the main one.
    const uint32_t effect = object_record(3), text = object_record(4), shadow = object_record(5);
    m.hu(effect + 0x30) = 3;
    m.hu(text + 0x30) = 0;
    m.hu(shadow + 0x30) = 0x7FFF;
    write_object_list(m, kMain, {kObject1, effect, kObject2});
    write_object_list(m, object_list(1), {text});
    write_object_list(m, object_list(2), {shadow});
    fakes().on("func_8006D45C", [this](uint8_t* rdram, zrv_context* ctx) {
        EXPECT_EQ(uint32_t(ctx->r4), 0u);
        EXPECT_EQ(uint32_t(ctx->r5), 0x8000u);
        // Released here before the throw, which skips whatever is left of the fake. A second
        // release with the same tag and mask would find nothing more to unlink.
        release_by_tag(rdram, ctx);
        throw GuestExit{"after step 1", 0};
    });
    EXPECT_EQ(c.run_to_exit(func_80033988), "after step 1");
    EXPECT_EQ(m.list(kMain), (std::vector<uint32_t>{kObject1, kObject2}));
    EXPECT_EQ(m.w(object_list(1)), 0u);
    EXPECT_EQ(m.w(object_list(2)), 0u);
    EXPECT_EQ(m.hu(kObject1 + 0x30), 0x8001);
    EXPECT_EQ(m.hu(kObject2 + 0x30), 0x8002);
}

TEST_F(Closing, ThrowerThrowsAFigureAtEveryMarkButTheLast) {
    // A wait is the step from one mark to the next: 0, 30, 50 give waits of 30 and 20 and two
    // figures, while a single mark gives none, whatever its value. 0xFFFF ends the list, so the 7
    // after it must not count. Marks that go backwards wrap: 20 - 100 is -80, or 65456 in 16 bits.
    const struct { std::vector<uint16_t> marks; std::vector<uint32_t> waits; } cases[] = {
        {{0, 0xFFFF}, {}},
        {{40, 0xFFFF, 7}, {}},
        {{0, 30, 50, 0xFFFF}, {30, 20}},
        {{100, 20, 0xFFFF}, {65456}},  // an unsigned 16-bit difference
    };
    for (const auto& k : cases) {
        SetUp();
        for (size_t i = 0; i < k.marks.size(); ++i) {
            m.hu(0x800A61B0 + 2 * uint32_t(i)) = k.marks[i];
        }
        std::vector<uint32_t> made;
        for (size_t i = 0; i < k.waits.size(); ++i) {
            made.push_back(object_record(20 + uint32_t(i)));
            fakes().script("func_800084E8", {made.back()});
            // The answer is one more than the figure asked for: 26 leads to figure 25 and 1 to
            // figure 0.
            fakes().script("func_8006E490", {uint32_t(i == 0 ? 26 : 1)});
            fakes().script("func_8005A380", {process_record(30 + uint32_t(i))});
        }
        // Shows whether the word was written. Without a throw the value must survive; after a
        // throw the thrower has to leave 0, as the figure is then held by the new process.
        m.w(kProc + 0x418) = 0x1234;
        EXPECT_EQ(c.run_to_exit(func_80033858), "func_8005A69C");
        std::vector<uint32_t> waits;
        for (const FakeCall& s : fakes().calls_of("func_8005A88C")) {
            waits.push_back(s.a[0] & 0xFFFF);
        }
        EXPECT_EQ(waits, (std::vector<uint32_t>(k.waits.begin(), k.waits.end())));
        const auto figures = fakes().calls_of("func_800084E8");
        ASSERT_EQ(figures.size(), k.waits.size());
        for (size_t i = 0; i < figures.size(); ++i) {
            EXPECT_EQ(figures[i].a[0], i == 0 ? 25u : 0u);
            const uint32_t p = process_record(30 + uint32_t(i));
            EXPECT_EQ(m.w(p + 0x444), uint32_t(i));
            EXPECT_EQ(m.w(p + 0x418), made[i]);
        }
        for (const FakeCall& p : fakes().calls_of("func_8005A380")) {
            EXPECT_EQ(p.a[0], 0x100u);
            EXPECT_EQ(p.a[1], 0x80033670u);
        }
        EXPECT_EQ(m.w(kProc + 0x418), k.waits.empty() ? 0x1234u : 0u);
        EXPECT_EQ(m.hu(0x802575DA), 1);
        const FakeCall ended = fakes().calls_of("func_8005A570")[0];
        EXPECT_EQ(ended.a[0], 0x36u);
        EXPECT_EQ(ended.a[1], 0xFFFFu);
    }
}

TEST_F(Closing, ThrowerRetriesAFigureEveryTickUntilOneIsMade) {
    m.hu(0x800A61B0) = 0;
    m.hu(0x800A61B2) = 5;
    m.hu(0x800A61B4) = 0xFFFF;
    // One answer is enough because the figure is chosen once, before the first request: 4 gives
    // figure 3 in all four. The three zeros are failed requests, and a sleep of one tick follows
    // each.
    fakes().script("func_8006E490", {4});
    fakes().script("func_800084E8", {0, 0, 0, object_record(20)});
    fakes().script("func_8005A380", {process_record(30)});
    EXPECT_EQ(c.run_to_exit(func_80033858), "func_8005A69C");
    EXPECT_EQ(fakes().names(),
              (std::vector<std::string>{"func_8000F318", "func_8005A570", "func_8006E490", "func_800084E8",
                                        "func_8005A88C", "func_800084E8", "func_8005A88C", "func_800084E8",
                                        "func_8005A88C", "func_800084E8", "func_8005A380", "func_8005A88C",
                                        "func_8005A69C"}));
    for (const FakeCall& f : fakes().calls_of("func_800084E8")) {
        EXPECT_EQ(f.a[0], 3u);  // the same figure each time
    }
    // Three ticks of retries and then the full wait of 5: the delay is not taken out of the wait.
    EXPECT_EQ(fakes().ticks, 3u + 5);
}

TEST_F(Closing, AThrownFigureFallsFadesAndLandsWithItsEffect) {
    for (uint32_t chance : {0x8000u, 0x4000u}) {
        for (uint32_t n : {0u, 1u}) {
            SetUp();
            const uint32_t o = object_record(20);
            m.w(kProc + 0x418) = o;
            m.w(kProc + 0x444) = n;
            m.h(0x8015D6D8) = 100;
            m.h(0x8015D690) = 20;
            m.h(0x802576CE) = 200;
            m.hu(o + 0x48) = 40;
            m.hu(o + 0x38) = 17;
            m.hu(o + 0x40) = 33;
            fakes().script("func_8006E490", {1, 1});
            fakes().script("func_8006E50C", {chance});
            int32_t launch[3] = {};
            fakes().on("func_80004FE4", [&](uint8_t*, zrv_context*) {
                // Read at this call because the flight then changes the vertical speed.
                launch[0] = int32_t(m.w(o + 0x0C));
                launch[1] = int32_t(m.w(o + 0x10));
                launch[2] = int32_t(m.w(o + 0x08));
            });
            // A tick moves the figure by its vertical speed.
            int ticks = 0;
            fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) {
                ++ticks;
                // Height and speed are 16.16 fixed point with the whole units in the high half, so
                // m.h at the same address reads the height in units. The handler leaves the speed
                // alone; its growth of 17408 a tick has to come from the routine.
                m.w(o + 0x18) = m.w(o + 0x18) + m.w(o + 0x10);
            });
            EXPECT_EQ(c.run_to_exit(func_80033670), "func_8005A69C");
            EXPECT_EQ(m.h(o + 0x14), 259);
            EXPECT_EQ(launch[0], chance == 0x8000 ? -78643 : 78643);
            EXPECT_EQ(launch[1], int32_t(0xFFF56000));
            EXPECT_EQ(launch[2], 17408);
            EXPECT_EQ(fakes().calls_of("func_8000E374").size(), chance == 0x8000 ? 0u : 1u);
            EXPECT_EQ(fakes().calls_of("func_8006E490")[0].a[0], 104857u);
            EXPECT_EQ(fakes().calls_of("func_8006E490")[1].a[0], 38297u);
            EXPECT_EQ(m.h(kProc + 0x3F8), 96);
            // Up from 70 at -10.625 and back down past 96 under 17408/65536 a tick.
            int32_t y = 70 << 16, v = int32_t(0xFFF56000);
            int falls = 0;
            // The speed grows before the move, and the other order would give a different count.
            // Starting from 70, the height first reaches 96 on the 82nd tick.
            while ((y >> 16) < 96) {
                v += 17408;
                y += v;
                ++falls;
            }
            // ticks counts sleeps here, not their lengths, so the one sleep of 3 after the landing
            // adds 1 to the 82.
            EXPECT_EQ(ticks, falls + 1);  // and 3 after landing
            // Falls by 0x400 a tick and wraps in 16 bits: 82 ticks from 0xFF01 leave 0xB701.
            EXPECT_EQ(m.hu(o + 0x50), uint16_t(0xFF01 - 0x400 * falls));
            EXPECT_EQ(m.h(o + 0x18), 68);
            EXPECT_EQ(fakes().calls_of("func_8002A820")[0].a[0], 57u);
            // The number of the throw decides the sound: 0 lands silently, 1 with one sound.
            EXPECT_EQ(fakes().calls_of("func_800054A8").size(), n);
            EXPECT_EQ(m.w(o + 0x24), 0xA0u);
            EXPECT_EQ(fakes().calls_of("func_8000F3D8")[0].a[0], 17u);
            EXPECT_EQ(fakes().calls_of("func_80002C14")[0].a[0], 33u);
            EXPECT_EQ(fakes().calls_of("func_80001730")[0].a[1], kMain);
            EXPECT_EQ(fakes().calls_of("func_8000F910")[0].a[1], 30u);
        }
    }
}

// The figure is made by the real object maker, which leaves it in the
// process's +0x418 and answers 0.
TEST_F(Closing, LargeFigureLaysItsPartsAroundItAndStaysTheOwner) {
    const uint32_t figure = object_record(20);
    // Record 20 is put up as the free one, so the test knows beforehand which object the real
    // maker will hand out.
    free_objects(m, {figure});
    first_frame(m, 0x803E1540, 0x80440000);
    fakes().on("func_8000F978", [&](uint8_t*, zrv_context*) { m.h(figure + 0x18) = 150; });
    m.h(0x8015D6D8) = 40;
    m.w(0x803E15D0) = 0x80410000;
    m.w(0x803E15D4) = 0x80410100;
    m.w(0x803E15D8) = 0;
    m.h(0x800A6220) = 10;
    m.h(0x800A6222) = -5;
    m.h(0x800A6224) = 300;
    m.h(0x800A6226) = 90;
    const uint32_t parts[] = {object_record(21), object_record(22)};
    int part = 0;
    // Making a part overwrites the process's +0x418, so the routine has to put the figure back
    // there; the check of that word near the end depends on it.
    fakes().on("func_8006DBC8", [&](uint8_t*, zrv_context*) { m.w(kProc + 0x418) = parts[part]; });
    fakes().script("func_8006DBC8", {parts[0], parts[1]});
    fakes().script("func_80080538", {70, 71});
    // The index moves on when this is called for an object other than the figure, so the next part
    // made is the second record. After two parts it stands past the array, and the 0 that ends the
    // part list keeps it from being used.
    fakes().on("func_8000126C", [&](uint8_t*, zrv_context* ctx) { part += uint32_t(ctx->r4) != figure ? 1 : 0; });
    EXPECT_EQ(c.run_to_exit(func_80034010), "func_8006D628");
    EXPECT_EQ(m.hu(kProc + 0x40C), 1);
    EXPECT_EQ(m.hu(figure + 0x38), 31);
    EXPECT_EQ(m.h(figure + 0x14), 199);
    EXPECT_EQ(m.hu(figure + 0x1C), 10);
    EXPECT_EQ(m.h(kProc + 0x3F8), 150);
    // A part lies at the figure's place plus its offset, less 158 across and 89 down: 199 + 10 -
    // 158 = 51 and 150 - 5 - 89 = 56 here, 341 and 151 for the second.
    EXPECT_EQ(m.h(parts[0] + 0x14), 199 + 10 - 158);
    EXPECT_EQ(m.h(parts[0] + 0x18), 150 - 5 - 89);
    EXPECT_EQ(m.h(parts[1] + 0x14), 199 + 300 - 158);
    EXPECT_EQ(m.h(parts[1] + 0x18), 150 + 90 - 89);
    EXPECT_EQ(m.hu(parts[1] + 0x52), 71);
    EXPECT_EQ(m.hu(parts[1] + 0x1C), 10);
    EXPECT_EQ(fakes().calls_of("func_8006DBC8")[1].a[0], 0x80410100u);
    // Under the MIPS o32 convention the fifth argument goes on the stack, not in a register.
    EXPECT_EQ(fakes().calls_of("func_8006DBC8")[1].stack[0], 1u);
    EXPECT_EQ(m.w(kProc + 0x418), figure);
    for (const FakeCall& s : fakes().calls_of("func_8000D408")) {
        EXPECT_EQ(s.a[0], figure);
    }
    EXPECT_EQ(fakes().calls_of("func_8000D408").size(), 4u);
    EXPECT_EQ(m.w(kProc + 0x41C), 0x803E1540u);
    EXPECT_EQ(fakes().calls_of("func_8000DB98")[0].a[0], 8u);
    const auto ended = fakes().calls_of("func_8005A570");
    ASSERT_EQ(ended.size(), 2u);
    EXPECT_EQ(ended[0].a[0], 1u);
    EXPECT_EQ(ended[1].a[0], 2u);
}

TEST_F(Closing, SmallStepsShakeTintAndAnimate) {
    // Both lengths count as 16-bit values: 0x10030 sleeps 0x30 ticks and 0x10008 is handed on as
    // 8.
    c.call(func_80033F50, {0x10030, 0x10008, 64});
    EXPECT_EQ(fakes().calls_of("func_8002A750")[0].a[0], 8u);
    EXPECT_EQ(fakes().calls_of("func_8002A750")[0].a[1], 64u);
    EXPECT_EQ(fakes().ticks, 0x30u);

    SetUp();
    c.call(func_80034278, {0xFFFF, 0x800B946C});
    EXPECT_EQ(m.hu(0x8025772A), 0xFFFF);
    const auto palettes = fakes().calls_of("func_8006D5DC");
    ASSERT_EQ(palettes.size(), 2u);
    EXPECT_EQ(palettes[0].a[1], kObject1);
    EXPECT_EQ(palettes[1].a[1], kObject2);
    EXPECT_EQ(palettes[1].a[0], 0x800B946Cu);
    EXPECT_EQ(fakes().ticks, 4u);

    SetUp();
    m.w(kProc + 0x418) = kObject1;
    // 0x31 must become 0x11: bit 0x20 goes and the others stay. The sequence leaves 0x20 in this
    // word of both fighters' objects, and this routine, started for the special side, takes it
    // away there.
    m.w(kObject1 + 0x24) = 0x31;
    m.h(0x8015D6D8) = -20;
    // The height is taken from the process's +0x3F8, not from the object. The place across is the
    // half at 0x8015D6D8 plus 159, here -20 + 159 = 139, as for the thrown figure (100 gives 259)
    // and the large one (40 gives 199).
    m.hu(kProc + 0x3F8) = 180;
    EXPECT_EQ(c.run_to_exit(func_80033F94), "func_8006D628");
    EXPECT_EQ(m.w(kObject1 + 0x24), 0x11u);
    EXPECT_EQ(m.h(kObject1 + 0x14), 139);
    EXPECT_EQ(m.h(kObject1 + 0x18), 180);
    EXPECT_EQ(m.hu(kProc + 0x3FA) & 0x20, 0x20);
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_8000F9B0", "func_8000F910", "func_8000E0C0",
                                                         "func_8000D12C", "func_8000DB98", "func_8006D628"}));
    EXPECT_EQ(fakes().calls_of("func_8000E0C0")[0].a[1], 7u);
    EXPECT_EQ(fakes().calls_of("func_8000D12C")[0].a[0], 6u);
    EXPECT_EQ(fakes().calls_of("func_8000DB98")[0].a[0], 5u);
}

}  // namespace
