// Flashing messages and hand-overs on the real scheduler: a message shows
// 8 ticks in 16, ten times, and is gone 2 + 160 ticks after it started; a
// second one moves with the first and is removed by it; code 20's two
// hand-overs wait for the process of kind 282 and end once they found it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes.h"
#include "records.h"
#include "scheduler_runner.h"

using namespace kit;

// Runs the message and hand-over routines as real processes, one scheduler pass at a time, and
// checks the object lists and process records after each pass. The printer and the remover are
// written out here instead of being plain fakes, because the routines depend on what they do to
// the lists. Messages prepares the free list, the texts and the work heap, starts messages and
// reports which glyphs belong to them. It must be built before anything is started, since it also
// registers the message routine's address with the scheduler.
ZRV_SCHEDULER_HOOK_STUBS()
ZRV_FAKE_NORETURN(func_80082B24)
ZRV_FAKE(func_800388EC)

namespace {

constexpr uint32_t kTextList = 0x80156A78, kWorkHeap = 0x802575E0;
// The printer makes glyphs of kind 0x801, and the message routine has to relabel them as 35. The
// tests count only kind 35, so glyphs left unlabelled would not be seen as a message.
constexpr uint16_t kGlyph = 0x801, kMessage = 35;

// Unlinks the first free object and returns it. The list must not be empty; the fixture supplies
// fifty objects, and two messages of five letters use ten.
uint32_t take_object(uint8_t* rdram) {
    const uint32_t o = zrv::mem_wu(rdram, addr::kObjectFreeList);
    zrv::mem_wu(rdram, addr::kObjectFreeList) = zrv::mem_wu(rdram, o);
    return o;
}

}  // namespace

// The printer: the text copied to the work heap (the copy's address in the
// current process's +0x418) and one glyph of kind 0x801 per character,
// 8 apart, at the end of the text list.
extern "C" void func_80004334(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_80004334", rdram, ctx);
    const uint32_t text = uint32_t(ctx->r4), x = uint32_t(ctx->r5), y = uint32_t(ctx->r6);
    const uint32_t copy = zrv::mem_wu(rdram, kWorkHeap);
    // link is the address of the pointer to follow. An object's next pointer is its first word, so
    // the list head and an object can be handled alike, and an empty list needs no special case.
    uint32_t link = kTextList;
    while (zrv::mem_wu(rdram, link) != 0) {
        link = zrv::mem_wu(rdram, link);
    }
    uint32_t n = 0;
    for (; zrv::mem_bu(rdram, text + n) != 0; ++n) {
        zrv::mem_bu(rdram, copy + n) = zrv::mem_bu(rdram, text + n);
        const uint32_t g = take_object(rdram);
        zrv::mem_wu(rdram, g) = 0;
        zrv::mem_hu(rdram, g + obj::kId) = kGlyph;
        zrv::mem_h(rdram, g + fobj::kX) = int16_t(x + 8 * n);
        zrv::mem_h(rdram, g + fobj::kY) = int16_t(y);
        zrv::mem_wu(rdram, link) = g;
        link = g;
    }
    zrv::mem_bu(rdram, copy + n) = 0;
    // Rounds up to the next multiple of 8 past the terminator. Five characters end at offset 5,
    // and (5 + 8) & ~7 puts the next copy at offset 8.
    zrv::mem_wu(rdram, kWorkHeap) = (copy + n + 8) & ~7u;
    // Replaces the pointer to the original text that the process held in this field until now.
    zrv::mem_wu(rdram, zrv::mem_wu(rdram, addr::kProcessCurrent) + proc::kOwner) = copy;
    fakes().leave("func_80004334", ctx);
}

// Every object of the three draw lists whose kind AND a1 equals a0 goes
// back to the free list.
extern "C" void func_8006D45C(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8006D45C", rdram, ctx);
    const uint32_t key = uint32_t(ctx->r4) & 0xFFFF, mask = uint32_t(ctx->r5) & 0xFFFF;
    for (uint32_t head : {object_list(0), object_list(1), object_list(2)}) {
        uint32_t link = head;
        while (uint32_t o = zrv::mem_wu(rdram, link)) {
            if ((zrv::mem_hu(rdram, o + obj::kId) & mask) == key) {
                // The object is unlinked before its next pointer is reused for the free list; the
                // other way round, the rest of the draw list would be lost. link stays put, so the
                // object that moved up is examined next and neighbouring matches are all removed.
                zrv::mem_wu(rdram, link) = zrv::mem_wu(rdram, o);
                zrv::mem_wu(rdram, o) = zrv::mem_wu(rdram, addr::kObjectFreeList);
                zrv::mem_wu(rdram, addr::kObjectFreeList) = o;
            } else {
                link = o;
            }
        }
    }
    fakes().leave("func_8006D45C", ctx);
}

namespace {

constexpr uint32_t kTextA = 0x80500000, kTextB = 0x80500040;

// The world shared by the scheduler tests: one unrelated text object in the text list, two
// five-letter texts, and a runner over the caller's memory, which must outlive this object.
class Messages {
public:
    explicit Messages(GameMemory& m) : m_(m), run_(m) {
        // The scheduler starts a process from its guest address, so that address has to be mapped
        // to the host function first.
        zrv::overlays::add_loaded_function(int32_t(0x8006FD58), func_8006FD58);
        std::vector<uint32_t> free;
        for (uint32_t i = 10; i < 60; ++i) {
            free.push_back(object_record(i));
        }
        write_object_list(m, addr::kObjectFreeList, free);
        // A text of another kind that the messages leave alone.
        m.w(kTextList) = 0;
        other_ = object_record(5);
        write_object_list(m, kTextList, {other_});
        m.hu(other_ + obj::kId) = 0x900;
        m.h(other_ + fobj::kY) = 30;
        m.w(kWorkHeap) = 0x80600000;
        write_text(kTextA, "FIGHT");
        write_text(kTextB, "ROUND");
    }

    // A message started from the main loop; its process record.
    uint32_t message(uint32_t text) {
        m_.w(addr::kProcessCurrent) = addr::kProcessListHead;
        run_.caller().call(func_8006FCC8, {text});
        // r2 holds the guest's return value, here the new process record.
        return uint32_t(run_.caller().ctx().r2);
    }

    std::vector<uint32_t> glyphs() const {
        std::vector<uint32_t> out;
        for (uint32_t o : m_.list(kTextList)) {
            if (m_.hu(o + obj::kId) == kMessage) {
                out.push_back(o);
            }
        }
        return out;
    }

    size_t free_objects() const { return m_.list(addr::kObjectFreeList).size(); }

    SchedulerRunner& run() { return run_; }
    uint32_t other() const { return other_; }

private:
    void write_text(uint32_t at, const std::string& s) {
        // Goes one past the last character to write the terminating zero.
        for (size_t i = 0; i <= s.size(); ++i) {
            m_.bu(at + uint32_t(i)) = i < s.size() ? uint8_t(s[i]) : 0;
        }
    }

    GameMemory& m_;
    SchedulerRunner run_;
    uint32_t other_ = 0;
};

TEST(MessagesOnTheScheduler, OneMessageFlashesTenTimesAndEnds) {
    on_fresh_thread([] {
        fakes().reset();
        GameMemory m;
        Messages s(m);
        const uint32_t p = s.message(kTextA);
        ASSERT_NE(p, 0u);
        EXPECT_EQ(m.hu(p + proc::kKind), kMessage);
        EXPECT_EQ(m.w(p + proc::kOwner), kTextA);
        // Taken before the first pass, while no glyph exists yet, so equality at the end proves
        // that every glyph went back to the free list.
        const size_t free_before = s.free_objects();
        for (int pass = 1; pass <= 163; ++pass) {
            s.run().pass();
            const auto g = s.glyphs();
            if (pass < 3) {
                EXPECT_TRUE(g.empty()) << pass;
                continue;
            }
            if (pass == 163) {
                EXPECT_TRUE(g.empty()) << "removed at the end";
                EXPECT_FALSE(s.run().active(p)) << "ended at the end";
                break;
            }
            ASSERT_EQ(g.size(), 5u) << pass;
            EXPECT_TRUE(s.run().active(p)) << pass;
            // The text appears at pass 3, so passes 3 to 10 show it and 11 to 18 hide it. Ten such
            // rounds of 16 end at pass 163.
            const bool visible = (pass - 3) % 16 < 8;
            for (uint32_t o : g) {
                // Hidden text stays in the list 600 lower, at 212 + 600.
                EXPECT_EQ(m.h(o + fobj::kY), visible ? 212 : 812) << "pass " << pass;
            }
        }
        const auto prints = fakes().calls_of("func_80004334");
        // One print for ten flashes: the glyphs are moved and not printed again.
        ASSERT_EQ(prints.size(), 1u);
        EXPECT_EQ(prints[0].a[0], kTextA);
        EXPECT_EQ(prints[0].a[1], 160u);
        EXPECT_EQ(prints[0].a[2], 212u);
        EXPECT_EQ(s.free_objects(), free_before);
        EXPECT_EQ(m.list(kTextList), std::vector<uint32_t>{s.other()});
        EXPECT_EQ(m.h(s.other() + fobj::kY), 30);
    });
}

TEST(MessagesOnTheScheduler, ASecondMessageMovesWithTheFirstAndEndsWithIt) {
    on_fresh_thread([] {
        fakes().reset();
        GameMemory m;
        Messages s(m);
        const uint32_t a = s.message(kTextA);
        for (int pass = 1; pass <= 4; ++pass) {
            s.run().pass();
        }
        // Started after pass 4, the second message prints at pass 7, just as the first did at pass
        // 3. Left alone it would last until pass 167.
        const uint32_t b = s.message(kTextB);
        for (int pass = 5; pass <= 163; ++pass) {
            s.run().pass();
            const auto g = s.glyphs();
            if (pass == 163) {
                EXPECT_TRUE(g.empty());
                EXPECT_FALSE(s.run().active(a));
                EXPECT_FALSE(s.run().active(b)) << "the first to finish ends the other";
                break;
            }
            ASSERT_EQ(g.size(), pass < 7 ? 5u : 10u) << pass;
            for (uint32_t o : g) {
                // Compared with each other and not with 212 or 812: both messages' glyphs have
                // kind 35, so a move by either process takes the other's text along.
                EXPECT_EQ(m.h(o + fobj::kY), m.h(g[0] + fobj::kY)) << "pass " << pass;
            }
        }
        EXPECT_EQ(fakes().calls_of("func_80004334").size(), 2u);
        EXPECT_EQ(m.list(kTextList), std::vector<uint32_t>{s.other()});
    });
}

TEST(HandOversOnTheScheduler, CodeTwentyWaitsForTheReceiver) {
    on_fresh_thread([] {
        fakes().reset();
        GameMemory m;
        // Code 20 also starts a message process, whose routine this constructor registers.
        Messages s(m);
        zrv::overlays::add_loaded_function(int32_t(0x8006FC00), func_8006FC00);
        zrv::overlays::add_loaded_function(int32_t(0x8006FC24), func_8006FC24);
        const auto hand_overs = [&] { return s.run().count(256); };
        m.h(0x8014C3EA) = 20;
        m.w(addr::kProcessCurrent) = addr::kProcessListHead;
        s.run().caller().call(func_8006F0F0);
        EXPECT_EQ(m.hu(0x801699B8), 1);
        EXPECT_EQ(m.hu(0x80169C8A), 1);
        EXPECT_EQ(hand_overs(), 2);
        // Twelve passes without a receiver: the hand-overs must keep waiting and not give up.
        for (int pass = 1; pass <= 12; ++pass) {
            s.run().pass();
        }
        // The receiver sets its own targets when it starts.
        const uint32_t receiver = s.run().start(282, 0x8002D6C4, sleeping_routine);
        // Written after the start, so the value 1 found later can only come from the hand-overs.
        m.w(receiver + 0x440) = 166;
        m.w(receiver + 0x444) = 166;
        for (int pass = 13; pass <= 15; ++pass) {
            s.run().pass();
        }
        // A look falls on pass 16, which is 1 + 3 * 5, so nothing may change on passes 13 to 15
        // although the receiver is already there.
        EXPECT_EQ(hand_overs(), 2) << "they look every 5 ticks";
        EXPECT_EQ(m.w(receiver + 0x440), 166u);
        s.run().pass();
        EXPECT_EQ(hand_overs(), 0);
        EXPECT_EQ(m.w(receiver + 0x440), 1u);
        EXPECT_EQ(m.w(receiver + 0x444), 1u);
        EXPECT_TRUE(s.run().active(receiver));
    });
}

}  // namespace
