// Option codes against fakes of the process calls: every code's flags,
// option bits, arena, processes and message; the indices, game modes and
// fight-flow state that make a code do nothing; the hand-over to the
// process of kind 282; and the message text moving out of and into sight.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// Calls the option code dispatcher once per case and compares its whole effect with a table: the
// globals changed, the processes started, the message text and the order of calls. Watched globals
// are first filled with a marker value, so a write of 0 or 1 shows as a change and an unexpected
// write fails the test. Other tests cover the conditions under which a code must leave everything
// alone. The last two run the hand-over routines and the text mover directly.
ZRV_FAKE(func_8005A614)
ZRV_FAKE(func_8005A570)
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_8006D45C)
ZRV_FAKE(func_80004334)
ZRV_FAKE(func_800388EC)

namespace {
// Number of the record the next creation returns. SetUp puts it back to 20, and after a dispatch
// the value minus one names the newest process.
uint32_t g_next_record = 0;
}

// Creation hands out the next record with its kind and entry, as the
// scheduler's creation does.
extern "C" void func_8005A380(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8005A380", rdram, ctx);
    const uint32_t r = process_record(g_next_record++);
    zrv::mem_hu(rdram, r + proc::kKind) = uint16_t(ctx->r4);
    zrv::mem_wu(rdram, r + proc::kBlock) = uint32_t(ctx->r5);
    fakes().leave("func_8005A380", ctx);
    ctx->r2 = sx(r);
}

namespace {

constexpr uint32_t kIndex = 0x8014C3EA, kMode = 0x8015D610, kAccepted = 0x80169A1C;
constexpr uint32_t kBits = 0x80156AC4, kRoutine = 0x80169A7C, kArena = 0x80257684;
// Watched globals are split by width, 32 bits here and 16 bits below, because the fill and the
// comparison must use the width of the variable.
constexpr uint32_t kWords[] = {kBits, kRoutine};
constexpr uint32_t kHalves[] = {0x8014C3E8, 0x80156A30, 0x80156A6C, 0x80156A74, 0x801D7D20,
                                0x80169F48, 0x80169F68, 0x80169F98, 0x80169FA0, 0x80169FA2,
                                0x80169FA6, 0x80169FA8, 0x801699B8, 0x80169C8A, kArena};
// Differs from every value the table expects. Zero would not do as a filler: code 14 and arena 0
// write zero, and that would go unnoticed.
constexpr uint16_t kUnset = 0x7777;
// A bit no tested code sets. It must survive, which shows that codes add their bit to the word:
// code 21 gives 0x101, not 1.
constexpr uint32_t kOtherBit = 0x100;

struct Start {
    uint16_t kind;
    uint32_t entry;
    // Lets the tests compare whole vectors of starts, so kind, entry and order are all checked at
    // once.
    bool operator==(const Start&) const = default;
};
constexpr Start kMover{33, 0x80070240}, kForms{37, 0x8006FE28}, kRegen{53, 0x80070150};

struct Case {
    int code;
    std::map<uint32_t, uint32_t> writes;  // over the unset values
    std::vector<Start> starts;            // before the message
    uint32_t text;
    bool hidden = false;
};

// These codes share one shape: they store a routine and set the index back to 0, and the symbols
// are cleared before the message.
Case hidden(int code, uint32_t text, uint32_t routine) {
    return {code, {{kIndex, 0}, {kRoutine, routine}}, {}, text, true};
}

// Builds the table in three parts: 37 codes with individual effects, 12 that only show a message
// and 29 that choose an arena. Together they cover 0 to 77 once each.
std::vector<Case> all_codes() {
    std::vector<Case> cases = {
        {0, {{0x8014C3E8, 1}}, {}, 0x800AA770},
        {1, {{0x80156A30, 1}}, {}, 0x800AA75C},
        {2, {}, {{256, 0x8006FB94}}, 0x800AA7AC},
        {3, {}, {{256, 0x8006FBDC}}, 0x800AA7D8},
        {4, {}, {kMover}, 0x800AA750},
        {5, {}, {kForms}, 0x800AA70C},
        {7, {}, {{256, 0x8006FB70}}, 0x800AA7C0},
        {8, {}, {{256, 0x8006FBB8}}, 0x800AA7EC},
        {9, {}, {{7, 0x80070500}}, 0x800AA668},
        hidden(10, 0x800AA644, 0x80070618),
        hidden(11, 0x800AA5F4, 0x800705D8),
        hidden(12, 0x800AA5C8, 0x800705B8),
        {14, {{0x801D7D20, 0}}, {}, 0x800AA6B0},
        {15, {{0x80156A6C, 1}}, {}, 0x800AA508},
        {16, {{0x80156A74, 1}}, {}, 0x800AA528},
        {17, {{0x80156A6C, 1}, {0x80156A74, 1}, {0x80156A30, 1}}, {{38, 0x8006FA7C}, kForms, kMover}, 0x800AA4F8},
        hidden(19, 0x800AA5A4, 0x80070598),
        {20, {{0x80169C8A, 1}, {0x801699B8, 1}}, {{256, 0x8006FC00}, {256, 0x8006FC24}}, 0x800AABD4},
        {21, {{kBits, kOtherBit | 0x1}}, {}, 0x800AABC4},
        {22, {}, {kForms}, 0x800AA70C},
        {40, {{kBits, kOtherBit | 0x2}}, {}, 0x800AAC08},
        {41, {{kBits, kOtherBit | 0x4}}, {}, 0x800AAC1C},
        {42, {{0x8014C3E8, 1}, {kBits, kOtherBit | 0x4}}, {}, 0x800AAC30},
        {48, {{0x80169FA8, 1}}, {}, 0x800AA794},
        {49, {{0x80169FA6, 1}}, {}, 0x800AA784},
        {50, {{0x80169FA2, 1}}, {}, 0x800AA538},
        {51, {{0x80169FA0, 1}}, {}, 0x800AA550},
        {52, {{0x80169F98, 1}}, {}, 0x800AA570},
        {53, {{0x80169F98, 1}, {0x80169FA0, 1}}, {}, 0x800AA590},
        {54, {}, {kRegen}, 0x800AA71C},
        {55, {{0x80156A74, 1}, {0x80169F98, 1}, {0x80169FA0, 1}}, {kRegen}, 0x800AA734},
        {56, {{0x80169FA2, 1}}, {kRegen}, 0x800AA744},
        {57, {}, {{7, 0x8007054C}}, 0x800AA68C},
        {70, {{0x80169F48, 1}}, {}, 0x800AAC58},
        {71, {{0x80169F68, 1}}, {}, 0x800AAC68},
        hidden(72, 0x800AA61C, 0x800705F8),
        {76, {}, {kForms, kRegen}, 0x800AACB8},
    };
    const struct {
        int code;
        uint32_t text;
    } messages[] = {{6, 0x800AA6EC},  {13, 0x800AA6C0}, {18, 0x800AA4D0}, {39, 0x800AABF4},
                    {43, 0x800AA86C}, {44, 0x800AA848}, {45, 0x800AA81C}, {46, 0x800AA834},
                    {47, 0x800AA804}, {74, 0x800AAC7C}, {75, 0x800AAC98}, {77, 0x800AACCC}};
    for (const auto& m : messages) {
        cases.push_back({m.code, {}, {}, m.text});
    }
    // Arena numbers do not follow the codes. Code 24 gives 1 but code 25 gives 19, so each pair is
    // written out.
    const struct {
        int code;
        uint32_t arena, text;
    } arenas[] = {{23, 0, 0x800AA890},  {24, 1, 0x800AA8A4},  {25, 19, 0x800AAA84}, {26, 4, 0x800AA8B8},
                  {27, 5, 0x800AA8D4},  {28, 6, 0x800AA8EC},  {29, 7, 0x800AA908},  {30, 8, 0x800AA920},
                  {31, 9, 0x800AA93C},  {32, 10, 0x800AA958}, {33, 11, 0x800AA970}, {34, 12, 0x800AA98C},
                  {35, 13, 0x800AA9FC}, {36, 14, 0x800AAA14}, {37, 15, 0x800AAB84}, {38, 38, 0x800AABA4},
                  {58, 2, 0x800AAB34},  {59, 17, 0x800AAA50}, {60, 18, 0x800AAA6C}, {61, 3, 0x800AAB50},
                  {62, 20, 0x800AAAA0}, {63, 21, 0x800AAAB8}, {64, 22, 0x800AAAD4}, {65, 23, 0x800AAAEC},
                  {66, 24, 0x800AAB04}, {67, 25, 0x800AAB1C}, {68, 26, 0x800AA9C4}, {69, 27, 0x800AA9DC},
                  {73, 28, 0x800AAB68}};
    for (const auto& a : arenas) {
        cases.push_back({a.code, {{kArena, a.arena}}, {}, a.text});
    }
    return cases;
}

class OptionCodes : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        // Created records begin at 20, clear of the current process in record 3. The longest case,
        // code 17, makes four and uses records 20 to 23.
        g_next_record = 20;
        m.w(addr::kProcessCurrent) = process_record(3);
        for (uint32_t a : kHalves) {
            m.hu(a) = kUnset;
        }
        m.w(kBits) = kOtherBit;
        m.w(kRoutine) = kUnset;
        // Mode 1 and the accepted flag let every code act, so the main test needs no special
        // cases. Tests of refusal change one of the two after SetUp.
        m.hu(kMode) = 1;
        m.hu(kAccepted) = 1;
    }

    void dispatch(int16_t code) {
        m.h(kIndex) = code;
        c.call(func_8006F0F0);
    }

    // The processes started, in order.
    std::vector<Start> starts() const {
        std::vector<Start> out;
        for (const FakeCall& f : fakes().calls_of("func_8005A380")) {
            out.push_back({uint16_t(f.a[0]), f.a[1]});
        }
        return out;
    }

    // Every watched global that differs from its unset value.
    std::map<uint32_t, uint32_t> changed() const {
        std::map<uint32_t, uint32_t> out;
        for (uint32_t a : kHalves) {
            if (m.hu(a) != kUnset) {
                out[a] = m.hu(a);
            }
        }
        if (m.w(kBits) != kOtherBit) {
            out[kBits] = m.w(kBits);
        }
        if (m.w(kRoutine) != kUnset) {
            out[kRoutine] = m.w(kRoutine);
        }
        return out;
    }

    void expect_nothing(int16_t code) {
        EXPECT_TRUE(fakes().calls.empty()) << code;
        EXPECT_TRUE(changed().empty()) << code;
        // The index must stay as well: a refused hidden code does not set it back to 0 as an
        // accepted one does.
        EXPECT_EQ(m.h(kIndex), code);
    }

    GameMemory m;
    Caller c{m};
};

TEST_F(OptionCodes, EveryCodeDoesWhatItsEntrySays) {
    const std::vector<Case> cases = all_codes();
    std::set<int> seen;
    for (const Case& k : cases) {
        seen.insert(k.code);
    }
    // A code listed twice would make the set smaller. With 78 different codes, none negative and
    // 77 the highest, there is a case for each index.
    ASSERT_EQ(seen.size(), 78u);
    ASSERT_EQ(*seen.rbegin(), 77);
    for (const Case& k : cases) {
        // Each case needs fresh markers and an empty call record, or the effects of the code
        // before it would be counted too.
        SetUp();
        dispatch(int16_t(k.code));
        std::map<uint32_t, uint32_t> want = k.writes;
        // The index is taken out of the expected writes because changed() does not watch it. It is
        // 0 after a hidden code and the code itself otherwise.
        const uint32_t index = want.count(kIndex) ? want[kIndex] : uint32_t(k.code);
        want.erase(kIndex);
        EXPECT_EQ(changed(), want) << "code " << k.code;
        EXPECT_EQ(uint32_t(m.hu(kIndex)), index) << "code " << k.code;
        std::vector<Start> want_starts = k.starts;
        // Each code that acts starts the message process, and always after its own processes.
        want_starts.push_back({35, 0x8006FD58});
        EXPECT_EQ(starts(), want_starts) << "code " << k.code;
        // The message process is the last one made; it holds the text.
        EXPECT_EQ(m.w(process_record(g_next_record - 1) + proc::kOwner), k.text) << "code " << k.code;
        // A hidden fight clears the entered symbols before its message.
        std::vector<std::string> want_names(k.starts.size(), "func_8005A380");
        if (k.hidden) {
            want_names.push_back("func_800388EC");
        }
        want_names.push_back("func_8005A380");
        EXPECT_EQ(fakes().names(), want_names) << "code " << k.code;
    }
}

TEST_F(OptionCodes, IndicesOutsideTheTableDoNothing) {
    // Both neighbours of the valid range 0 to 77 and both ends of the signed 16-bit range. A test
    // of the upper bound alone would let the negative ones through.
    for (int16_t code : {-1, -2, 78, 79, 0x7FFF, -0x8000}) {
        SetUp();
        dispatch(code);
        expect_nothing(code);
    }
}

TEST_F(OptionCodes, CodesFortyOneAndFortyTwoActOnlyInGameModesOneAndFour) {
    for (int16_t code : {41, 42}) {
        // 0x101 has 1 in its low byte, so it would pass if only that byte of the mode were
        // compared.
        for (uint16_t mode : {0, 2, 3, 5, 0x101, 0xFFFF}) {
            SetUp();
            m.hu(kMode) = mode;
            dispatch(code);
            expect_nothing(code);
        }
        SetUp();
        // Mode 1 is the fixture's default and is covered by the main test.
        m.hu(kMode) = 4;
        dispatch(code);
        EXPECT_EQ(m.w(kBits), kOtherBit | 0x4) << code;
        EXPECT_EQ(starts(), (std::vector<Start>{{35, 0x8006FD58}})) << code;
    }
}

TEST_F(OptionCodes, HiddenFightCodesDoNothingWhileTheFightFlowTakesNone) {
    for (int16_t code : {10, 11, 12, 19, 72}) {
        SetUp();
        m.hu(kAccepted) = 0;
        dispatch(code);
        expect_nothing(code);
    }
}

TEST_F(OptionCodes, HandOversWaitForTheProcessOfKind282AndStoreTheLowHalf) {
    struct HandOver {
        zrv_func_t* entry;
        std::initializer_list<uint32_t> args;
        uint32_t field, value;
    };
    const uint32_t receiver = process_record(40);
    // func_8006FC48 takes the target as its first argument, 0 for +0x440 and 1 for +0x444, and the
    // value as its second. Only the low half is stored: 0x12345 becomes 0x2345, with the upper
    // half of the word zero.
    for (const HandOver& h : {HandOver{func_8006FB70, {}, 0x440, 41}, HandOver{func_8006FB94, {}, 0x440, 83},
                              HandOver{func_8006FBB8, {}, 0x444, 41}, HandOver{func_8006FBDC, {}, 0x444, 83},
                              HandOver{func_8006FC00, {}, 0x440, 1}, HandOver{func_8006FC24, {}, 0x444, 1},
                              HandOver{func_8006FC48, {0, 0xABCD0029}, 0x440, 0x29},
                              HandOver{func_8006FC48, {1, 0x12345}, 0x444, 0x2345}}) {
        SetUp();
        m.w(receiver + 0x440) = 166;
        m.w(receiver + 0x444) = 166;
        // The receiver appears only at the third look.
        fakes().script("func_8005A614", {0, 0, receiver});
        fakes().on("func_8005A614", [&](uint8_t*, zrv_context*) {
            // Runs at every look, including the successful third one, since the store can only
            // follow once that call has returned.
            EXPECT_EQ(m.w(receiver + h.field), 166u) << "stored before it was found";
        });
        EXPECT_EQ(c.run_to_exit(h.entry, h.args), "func_8005A69C");
        EXPECT_EQ(m.w(receiver + h.field), h.value) << std::hex << h.field;
        // The exclusive or yields the other field: 0x440 turns into 0x444 and back. It must keep
        // its 166.
        EXPECT_EQ(m.w(receiver + (h.field ^ 0x440 ^ 0x444)), 166u);
        const auto looks = fakes().calls_of("func_8005A614");
        ASSERT_EQ(looks.size(), 3u);
        for (const FakeCall& l : looks) {
            EXPECT_EQ(l.a[0], 282u);
            EXPECT_EQ(l.a[1] & 0xFFFF, 0xFFFFu);
        }
        // As many sleeps as looks, 5 ticks each, which makes 15. Finding the receiver adds no
        // further wait.
        EXPECT_EQ(fakes().calls_of("func_8005A88C").size(), 3u);
        EXPECT_EQ(fakes().ticks, 15u);
    }
}

TEST_F(OptionCodes, MessageTextsMoveOutOfSightAndBack) {
    const uint32_t text = 0x80156A78, main = 0x80156A70;
    const uint32_t a = object_record(1), b = object_record(2), other = object_record(3), elsewhere = object_record(4);
    // Two ways to be left alone: other is in the right list with another kind and sits between two
    // matches, and elsewhere has the right kind in another list.
    write_object_list(m, text, {a, other, b});
    write_object_list(m, main, {elsewhere});
    for (uint32_t o : {a, b, elsewhere}) {
        m.hu(o + obj::kId) = 35;
    }
    m.hu(other + obj::kId) = 0x801;
    for (uint32_t o : {a, b, other, elsewhere}) {
        // The position has 16 fraction bits, so this is 212.5. The whole part is the half at +0x18
        // and the fraction the half at +0x1A.
        m.w(o + 0x18) = 212u << 16 | 0x8000;
    }
    const struct {
        uint32_t a0;
        int16_t y;
    } steps[] = {{1, 812}, {1, 1412}, {0, 812}, {2, 212}, {0, -388}};
    for (const auto& s : steps) {
        c.call(func_8006FCF8, {s.a0});
        EXPECT_EQ(m.h(a + 0x18), s.y) << s.a0;
        EXPECT_EQ(m.h(b + 0x18), s.y) << s.a0;
        EXPECT_EQ(m.hu(a + 0x1A), 0x8000) << "the fraction stays";
    }
    EXPECT_EQ(m.h(other + 0x18), 212);
    EXPECT_EQ(m.h(elsewhere + 0x18), 212);
}

}  // namespace
