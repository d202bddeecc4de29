// Operations through the command queue: stop requests and their executors
// (by number with a fade, all, by user value), the parameter update by user
// value, pause and resume with state saves, master levels; and the status
// queries, markers and option byte.
#include "driver_fixture.h"

using namespace drv;
using kit::fakes;

namespace {

// Scratch address in game memory for the parameter record that a test hands to the update request.
constexpr uint32_t kParams = 0x80398000;

// Gives the channel addresses in call order. It works for the calls of any handler entry; the
// tests below also use it for saves and volume events.
std::vector<uint32_t> stopped(const std::vector<HandlerCall>& calls) {
    std::vector<uint32_t> out;
    for (const HandlerCall& h : calls) out.push_back(h.a0);
    return out;
}

// Sound 2 has no track list and 7 lies past the count of 4. The slot keeps 0x80 alone, without the
// stop mark 0x08.
TEST_F(Driver, StopRequestForAnInvalidNumberQueuesAndMarksNothing) {
    c.call(func_8008AA30, {0});
    c.call(func_8008AC9C, {2});
    c.call(func_8008ACC0, {7, 30});
    EXPECT_TRUE(queued().empty());
    EXPECT_EQ(m.bu(slot(0)), 0x80u);
}

// A stop request overrides pause and resume requests still waiting on the slot: 0x80 | 0x30 = 0xB0
// becomes 0x88. The executor sets the fade word to 30 around the handler calls, then puts back 5
// and clears the mark. The slot stays in use because the fake handlers end no channel.
TEST_F(Driver, StopByNumberWithFadeRunsTheStopsAtThatFade) {
    m.w(kFade) = 5;
    c.call(func_8008AA30, {0});
    m.bu(slot(0)) |= 0x30;  // pause and resume asked
    c.call(func_8008ACC0, {0, 30});
    EXPECT_EQ(queued(), std::vector<uint32_t>{13});
    EXPECT_EQ(queued_word(0), 30u);
    EXPECT_EQ(queued_word(1), 0u);
    EXPECT_EQ(m.bu(slot(0)), 0x88u);
    tick();
    const auto stops = calls_of(kStop);
    EXPECT_EQ(stopped(stops), (std::vector<uint32_t>{channel(0), channel(1), channel(2)}));
    for (const HandlerCall& h : stops) EXPECT_EQ(h.fade, 30u);
    EXPECT_EQ(m.w(kFade), 5u);
    EXPECT_EQ(m.bu(slot(0)), 0x80u);
    EXPECT_TRUE(queued().empty());
    // Mode 0: opcode 1 with the number, the fade left alone.
    c.call(func_8008AC9C, {0});
    EXPECT_EQ(queued(), std::vector<uint32_t>{1});
    tick();
    // The handler log was not cleared, so it holds both rounds, three calls for each stop, and a
    // fade of either 30 or 5 is accepted.
    for (const HandlerCall& h : calls_of(kStop)) EXPECT_EQ(h.fade, h.fade == 30 ? 30u : 5u);
    EXPECT_EQ(calls_of(kStop).size(), 6u);
}

// The request marks the slots in use when it is made, and the executor stops marked slots only, so
// a sound started between request and tick survives.
TEST_F(Driver, StopAllThenANewStartKeepsTheNewSound) {
    c.call(func_8008AA30, {1});
    c.call(func_8008B048);
    EXPECT_EQ(queued(), std::vector<uint32_t>{0});
    EXPECT_EQ(c.call(func_8008AA30, {1}), 2u);
    EXPECT_EQ(m.bu(slot(1)) & 0x08, 0);
    tick();
    EXPECT_EQ(stopped(calls_of(kStop)), std::vector<uint32_t>{channel(0)});
    // Here 12 is both the opcode and the fade. Slot 0 is stopped a second time because its fake
    // handler never ended it, so the total is 1 + 2 = 3.
    c.call(func_8008B06C, {12});
    EXPECT_EQ(queued(), std::vector<uint32_t>{12});
    EXPECT_EQ(queued_word(0), 12u);
    tick();
    EXPECT_EQ(calls_of(kStop).size(), 3u) << "both slots this time";
}

// The fade is queued before the user value, the reverse of the argument order. Unlike a sound
// number, a user value is not checked when queued: 77 matches no slot, yet opcode 10 is queued and
// its replay stops nothing.
TEST_F(Driver, StopAndUpdateByUserValue) {
    c.call(func_8008C520, {1, 55});
    c.call(func_8008C520, {1, 66});
    c.call(func_8008CC40, {55, 9});
    EXPECT_EQ(queued(), std::vector<uint32_t>{14});
    EXPECT_EQ(queued_word(0), 9u);
    EXPECT_EQ(queued_word(1), 55u);
    tick();
    ASSERT_EQ(calls_of(kStop).size(), 1u);
    EXPECT_EQ(calls_of(kStop)[0].a0, channel(0));
    EXPECT_EQ(calls_of(kStop)[0].fade, 9u);
    c.call(func_8008CC1C, {77});
    EXPECT_EQ(queued(), std::vector<uint32_t>{10});
    tick();
    EXPECT_EQ(calls_of(kStop).size(), 1u);

    // The first word is a mask of the fields to apply; bit 0x004 selects the halfword at +6, which
    // ends up at +4 of the matching channel.
    m.w(kParams) = 0x004;
    m.h(kParams + 6) = 0x0777;
    c.call(func_8008C820, {66, kParams});
    m.h(kParams + 6) = 0;  // the queue holds a copy
    EXPECT_EQ(queued(), std::vector<uint32_t>{11});
    tick();
    EXPECT_EQ(m.h(channel(1) + 4), 0x0777);
    EXPECT_EQ(m.h(channel(0) + 4), 0x222);
}

// Both routines are called directly, without the queue. Byte +5 of the slot counts running
// channels, 3 to 2 and back to 3. Byte +1 is no count of paused channels: it is 1 while the sound
// plays and drops to 0 once the whole sound is held.
TEST_F(Driver, PausingAPausedChannelChangesNothing) {
    c.call(func_8008AA30, {0});
    const uint32_t s = slot(0), ch = channel(1);
    c.call(func_8008BA60, {ch, s});
    EXPECT_EQ(m.bu(ch) & 0x50, 0x50);
    EXPECT_EQ(m.bu(s + 5), 2u);
    c.call(func_8008BA60, {ch, s});
    EXPECT_EQ(m.bu(s + 5), 2u);
    EXPECT_EQ(m.bu(s + 1), 1u);
    c.call(func_8008BA10, {ch, s});
    c.call(func_8008BA10, {ch, s});
    EXPECT_EQ(m.bu(ch) & 0x50, 0);
    EXPECT_EQ(m.bu(s + 5), 3u);
}

// Taking channel 0 first makes channel index and list position differ: sound 0 lists channels 1 to
// 3 at positions 0 to 2, so a save or restore that used the position would be caught.
TEST_F(Driver, PauseByNumberSavesThenResumeAllRestores) {
    m.bu(channel(0)) = 0x80;  // taken: sound 0 plays on channels 1-3
    c.call(func_8008AA30, {0});
    c.call(func_8008AA30, {1});
    c.call(func_8008BAB0, {0, 1});
    EXPECT_EQ(queued(), std::vector<uint32_t>{6});
    EXPECT_EQ(m.bu(slot(0)) & 0x20, 0x20);
    EXPECT_EQ(m.bu(slot(1)) & 0x20, 0);
    tick();
    EXPECT_EQ(stopped(calls_of(kSave)), (std::vector<uint32_t>{channel(1), channel(2), channel(3)}));
    EXPECT_EQ(m.bu(slot(0) + 1), 0u) << "held";
    EXPECT_EQ(m.bu(slot(0) + 5), 0u);
    EXPECT_EQ(m.bu(slot(0)) & 0x20, 0);
    c.call(func_8008C2B4, {1});
    EXPECT_EQ(queued(), std::vector<uint32_t>{9});
    tick();
    const auto restores = fakes().calls_of("func_80091110");
    ASSERT_EQ(restores.size(), 4u) << "every slot was asked to resume";
    // Found by the channel's index, as the save recorded it (read: the
    // index the list holds, not the list position).
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(restores[i].a[0], 0u);
        EXPECT_EQ(restores[i].a[1], i + 1);
        EXPECT_EQ(restores[i].a[2], channel(i + 1));
    }
    EXPECT_EQ(restores[3].a[0], 1u);
    EXPECT_EQ(m.bu(slot(0) + 1), 1u);
    EXPECT_EQ(m.bu(slot(0) + 5), 3u);
    EXPECT_EQ(m.bu(slot(1) + 5), 1u) << "a running channel is not counted twice";
}

// The pause-all executor calls func_800910D4 with the request's second argument before the saves
// and func_80091104 after them. The filter drops other fakes, so only this bracket is compared.
// The resume here clears the channel's 0x50 bits without a restore call.
TEST_F(Driver, PauseAllWrapsTheSavesAndResumeByNumber) {
    c.call(func_8008AA30, {1});
    c.call(func_8008BFD4, {1, 9});
    EXPECT_EQ(queued(), std::vector<uint32_t>{8});
    fakes().reset();
    tick();
    std::vector<std::string> edge;
    for (const std::string& n : fakes().names()) {
        if (n == "func_800910D4" || n == "func_80091104" || n == "handler") edge.push_back(n);
    }
    EXPECT_EQ(edge, (std::vector<std::string>{"func_800910D4", "handler", "func_80091104"}));
    EXPECT_EQ(fakes().calls_of("func_800910D4")[0].a[0], 9u);
    EXPECT_EQ(m.bu(channel(0)) & 0x50, 0x50);
    c.call(func_8008BD84, {1});
    EXPECT_EQ(queued(), std::vector<uint32_t>{7});
    tick();
    EXPECT_EQ(m.bu(channel(0)) & 0x50, 0);
    EXPECT_TRUE(fakes().calls_of("func_80091110").empty());
}

// The answers are 0 for an invalid number, 1 for not playing, 2 for held and 3 for playing. Sound
// 1 sits in two slots at the end, and the later, held one decides. The query by user value 5 still
// finds the first slot.
TEST_F(Driver, StatusAnswersForTheLastMatchingSlot) {
    EXPECT_EQ(c.call(func_8008AAA0, {2}), 0u) << "invalid number";
    EXPECT_EQ(c.call(func_8008AAA0, {1}), 1u) << "not playing";
    c.call(func_8008C520, {1, 5});
    EXPECT_EQ(c.call(func_8008AAA0, {1}), 3u);
    c.call(func_8008CFE0, {1});  // prepared: held
    EXPECT_EQ(c.call(func_8008AAA0, {1}), 2u);
    EXPECT_EQ(c.call(func_8008CA20, {5}), 3u);
    EXPECT_EQ(c.call(func_8008CA20, {6}), 1u);
    m.w(kLoaded) = 0;
    EXPECT_EQ(c.call(func_8008CA20, {5}), 1u);
}

// Levels are cut to a byte (0x1C8 becomes 0xC8) and packed one after the other in the queue's
// data. Replay goes class by class, so channels 0 and 2 come before channel 1. Each handler sees a
// made-up event of 12 and the track's own volume, 100 + k, not the master level.
TEST_F(Driver, MasterLevelsReapplyTheVolumesOfTheirClass) {
    c.call(func_8008AA30, {0});  // classes 0, 1, 0
    c.call(func_8008B570, {0x1C8});
    c.call(func_8008B7B0, {0x33});
    EXPECT_EQ(queued(), (std::vector<uint32_t>{2, 3}));
    EXPECT_EQ(m.bu(0x802AFF50), 0xC8u);
    EXPECT_EQ(m.bu(0x802AFF51), 0x33u);
    tick();
    EXPECT_EQ(c.call(func_8008B500), 0xC8u);
    EXPECT_EQ(c.call(func_8008B538), 0x33u);
    const auto events = calls_of(kEvent12);
    EXPECT_EQ(stopped(events), (std::vector<uint32_t>{channel(0), channel(2), channel(1)}));
    EXPECT_EQ(events[0].event[0], 12u);
    EXPECT_EQ(events[0].event[1], 100u);
    EXPECT_EQ(events[2].event[1], 101u);
    m.w(kLoaded) = 0;
    EXPECT_EQ(c.call(func_8008B500), 0u);
    c.call(func_8008B9FC, {0x1AB});
    EXPECT_EQ(c.call(func_8008B9EC), 0xABu);
}

// An entry is 8 bytes: used flag, key byte, and a word at +4. The key is cut to a byte, so 0x101
// is stored as 1. Adding raises the count but leaves the flag alone, so the test sets it by hand
// before the next add. Removing key 2 clears the flag of entry 1 and lowers the count from 3 to 2,
// and key 5 then lands there.
TEST_F(Driver, MarkersFillUnusedEntriesWhileTheTableIsNotFull) {
    const uint32_t t = m.w(kInstance + 0x10);
    c.call(func_8008B2D0, {0x101, 100});
    EXPECT_EQ(m.bu(t + 1), 1u);
    EXPECT_EQ(m.w(t + 4), 100u);
    EXPECT_EQ(m.bu(kInstance + 9), 1u);
    m.bu(t) = 1;  // the event interpreter marks it used
    c.call(func_8008B2D0, {2, 200});
    m.bu(t + 8) = 1;
    c.call(func_8008B2D0, {3, 300});
    m.bu(t + 16) = 1;
    EXPECT_EQ(m.bu(kInstance + 9), 3u);
    c.call(func_8008B2D0, {4, 400});
    EXPECT_EQ(m.bu(kInstance + 9), 3u) << "full";
    c.call(func_8008B3D0, {9});
    EXPECT_EQ(m.bu(kInstance + 9), 3u) << "no such key";
    c.call(func_8008B3D0, {2});
    EXPECT_EQ(m.bu(t + 8), 0u);
    EXPECT_EQ(m.bu(kInstance + 9), 2u);
    c.call(func_8008B2D0, {5, 500});
    EXPECT_EQ(m.bu(t + 9), 5u) << "the freed entry";
}

}  // namespace
