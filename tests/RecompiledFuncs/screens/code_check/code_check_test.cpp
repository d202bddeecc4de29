// The code check: packing, the first matching position or -1, the symbols
// cleared, nothing in phase 1; the three special mode starts in order.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// Runs the code lookup and the mode starts against emulated game memory, with the functions they
// call replaced by recording fakes. A test writes its inputs at fixed addresses, calls through the
// Caller, then checks memory and the recorded calls. SetUp writes the current process and the code
// list, and the table-driven tests run it again for each case so that call counts start from zero.
// It leaves the rest of memory as it was, so a case has to write its own inputs after it.
ZRV_FAKE(func_8006F0F0)
ZRV_FAKE(func_80071E40)
ZRV_FAKE(func_8006C810)
ZRV_FAKE(func_80071024)
ZRV_FAKE(func_80005A90)
ZRV_FAKE(func_80004448)
ZRV_FAKE(func_80004808)
ZRV_FAKE_MEMCPY(func_80093D50)
ZRV_FAKE(func_80093DF0)
ZRV_FAKE(func_80002184)
ZRV_FAKE(func_80005BD0)
ZRV_FAKE(func_803E1540_s24)
ZRV_FAKE(func_803E37A4_s24)
ZRV_FAKE(func_803E3588_s24)
ZRV_FAKE(func_802B6718_s23)
ZRV_FAKE(func_8002FDD4)
ZRV_FAKE_NORETURN(func_8005A69C)

namespace {

constexpr uint32_t kSymbols = 0x8015D660, kComplete = 0x802575A4, kList = 0x800A77D8, kMatched = 0x8014C3EA;
constexpr uint32_t kPhase = 0x80169924, kSpecial = 0x8014C3E4;
const uint32_t kProc = process_record(2);

class CodeCheck : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kProc;
        // 0x123456 stands at positions 2 and 3, so a lookup that kept the last match would give 3
        // where the test wants 2.
        const uint32_t codes[] = {0x111111, 0x654321, 0x123456, 0x123456, 0};
        for (uint32_t i = 0; i < 5; ++i) {
            m.w(kList + 4 * i) = codes[i];
        }
    }
    void enter(std::vector<uint16_t> symbols) {
        for (uint32_t i = 0; i < 6; ++i) {
            m.hu(kSymbols + 2 * i) = symbols[i];
        }
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(CodeCheck, ACompleteEntryIsLookedUpAndCleared) {
    struct Case {
        const char* name;
        uint16_t phase, complete;
        std::vector<uint16_t> symbols;
        int16_t matched;
        bool cleared, options;
    };
    // The symbols pack four bits each with the first one on top: 1 2 3 4 5 6 becomes 0x123456,
    // found at position 2, and six ones become 0x111111, at position 0. A last symbol of 7 gives
    // 0x123457, which is not in the list, hence -1.
    const Case cases[] = {
        {"third entry", 2, 1, {1, 2, 3, 4, 5, 6}, 2, true, true},
        {"first entry", 7, 1, {1, 1, 1, 1, 1, 1}, 0, true, true},
        {"no code", 2, 1, {1, 2, 3, 4, 5, 7}, -1, true, true},
        {"not complete", 2, 0, {1, 2, 3, 4, 5, 6}, 77, false, true},
        {"title phase", 1, 1, {1, 2, 3, 4, 5, 6}, 77, false, false},
    };
    for (const Case& k : cases) {
        SetUp();
        m.hu(kPhase) = k.phase;
        m.hu(kComplete) = k.complete;
        // 77 is neither a list position nor -1, so finding it afterwards shows that no result was
        // stored.
        m.h(kMatched) = 77;
        enter(k.symbols);
        c.call(func_8003B378);
        EXPECT_EQ(m.h(kMatched), k.matched) << k.name;
        for (uint32_t i = 0; i < 6; ++i) {
            EXPECT_EQ(m.hu(kSymbols + 2 * i), k.cleared ? 0 : k.symbols[i]) << k.name << i;
        }
        EXPECT_EQ(fakes().calls_of("func_8006F0F0").size(), k.options ? 1u : 0u) << k.name;
        EXPECT_EQ(m.hu(kComplete), k.complete) << k.name;
    }
}

TEST_F(CodeCheck, SpecialModesPrepareTheScreenAndEnterTheirOverlay) {
    const std::vector<std::string> common = {"func_80071E40", "func_8006C810", "func_80071024", "func_80005A90"};
    const std::vector<std::string> tail = {"func_80093DF0", "func_80002184", "func_80005BD0"};
    struct Case {
        const char* name;
        zrv_func_t* start;
        uint32_t background, overlay;
        std::vector<std::string> banner;
        const char* entry;
    };
    const Case cases[] = {
        {"two-player", func_8003B498, 1, 30, {"func_80004448"}, "func_803E1540_s24"},
        {"bat and ball", func_8003B5D4, 2, 29, {"func_80093D50", "func_80004808"}, "func_802B6718_s23"},
    };
    for (const Case& k : cases) {
        SetUp();
        c.call(k.start);
        // The whole call list is compared, so an extra, absent or reordered call fails. The entry
        // function comes last, after func_80005BD0 has been given the overlay number.
        std::vector<std::string> want = common;
        want.insert(want.end(), k.banner.begin(), k.banner.end());
        want.insert(want.end(), tail.begin(), tail.end());
        want.push_back(k.entry);
        EXPECT_EQ(fakes().names(), want) << k.name;
        EXPECT_EQ(m.hu(kPhase), 18) << k.name;
        EXPECT_EQ(m.hu(kSpecial), 1) << k.name;
        EXPECT_EQ(fakes().calls_of("func_80071024")[0].a[0], k.background) << k.name;
        EXPECT_EQ(fakes().calls_of("func_80005A90")[0].a[0], 589u) << k.name;
        EXPECT_EQ(fakes().calls_of("func_80093DF0")[0].a[0], 0u) << k.name;
        EXPECT_EQ(fakes().calls_of("func_80002184")[0].a[0], 384u) << k.name;
        EXPECT_EQ(fakes().calls_of("func_80005BD0")[0].a[0], k.overlay) << k.name;
    }
    // SetUp dropped the first case's calls, so this record comes from the bat and ball start.
    const FakeCall text = fakes().calls_of("func_80004808")[0];
    EXPECT_EQ(text.a[0], 0x800B452Cu);
    EXPECT_EQ(m.hu(0x80169C7C), 160);
    EXPECT_EQ(m.hu(0x80169C7E), 84);
    EXPECT_EQ(m.h(0x80169C7A), -1);
}

TEST_F(CodeCheck, TheOnePlayerModeRevealsOnlyOnYes) {
    struct Case {
        uint32_t a0, a1, answer;
        std::vector<uint32_t> reveal;  // a0, a1 or none
    };
    // The first case puts different upper halves on both arguments to show that just the low 16
    // bits count: 0x10001 is passed on as 1. The last case has the same low halves but another
    // answer, so the answer alone decides that nothing is revealed.
    const Case cases[] = {
        {0x10001, 0x20001, 0x8000, {3, 14}},
        {0, 0, 0x8000, {2, 9}},
        {1, 1, 0x4000, {}},
    };
    for (const Case& k : cases) {
        SetUp();
        fakes().script("func_803E37A4_s24", {k.answer});
        c.call(func_8003B518, {k.a0, k.a1});
        EXPECT_EQ(fakes().calls_of("func_803E37A4_s24")[0].a[0], k.a0 & 0xFFFF);
        EXPECT_EQ(fakes().calls_of("func_80071024")[0].a[0], 0u);
        const FakeCall banner = fakes().calls_of("func_80004448")[0];
        EXPECT_EQ(banner.a[0], 0x800B43FCu);
        EXPECT_EQ(banner.a[1], 160u);
        EXPECT_EQ(banner.a[2], 50u);
        const auto reveals = fakes().calls_of("func_803E3588_s24");
        ASSERT_EQ(reveals.size(), k.reveal.empty() ? 0u : 1u);
        if (!k.reveal.empty()) {
            EXPECT_EQ(reveals[0].a[0], k.reveal[0]);
            EXPECT_EQ(reveals[0].a[1], k.reveal[1]);
        }
    }
}

TEST_F(CodeCheck, TheShortProcessShakesAndEnds) {
    EXPECT_EQ(c.run_to_exit(func_8003B684), "func_8005A69C");
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_8002FDD4", "func_8005A69C"}));
}

}  // namespace
