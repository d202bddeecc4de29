// The pause: its levels, the banner and the re-numbered processes; the menu
// driven by scripted buttons through its two screens, closing and quitting.
// The text printer and the object removal behave as their texts say: new
// texts are glyph objects tagged 2049 in the text list, removal unlinks
// every object of a tag.
#include <gtest/gtest.h>

#include <map>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// Runs the pause routines against faked guest calls and checks what they leave in guest memory.
// The fakes for printing, removal and painting share the linked list at kList, so a menu run
// builds and clears its texts there while the fixture's maps remember where each text stood. The
// sleep fake drives the run: each sleep loads the next scripted button word, until the routine
// returns or reaches process_exec. The summed ticks and the recorded calls then show which path
// was taken.
ZRV_FAKE(func_8005A570)
ZRV_FAKE(func_8006EFA0)
ZRV_FAKE(func_80002AD8)
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_80004220)
ZRV_FAKE(func_8006D45C)
ZRV_FAKE(func_8006D5DC)
ZRV_FAKE(func_800704D8)
ZRV_FAKE(func_8008BFD4)
ZRV_FAKE(func_8008C2B4)
ZRV_FAKE(func_8003A770)
ZRV_FAKE(func_8006C810)
ZRV_FAKE(func_8006D2FC)
ZRV_FAKE_NORETURN(process_exec)
ZRV_FAKE_SLEEP(func_8005A88C)

namespace {

// Head word of the text list: the first object's address, or 0 when empty. An object's own first
// word links to the next one.
constexpr uint32_t kList = 0x80156A78;
// Halfword level: 5 or 6 while player 0 or 1 has the pause open, four lower (1 or 2) once closed,
// and 0 after quitting.
constexpr uint32_t kPause = 0x801B3D00;
constexpr uint32_t kButtons1 = 0x8014C376, kButtons2 = 0x8014C374;
constexpr uint32_t kHighlight = 0x800B1E00, kPlain = 0x800B90AC;
constexpr uint32_t kMenu = process_record(9);

class PauseMenu : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kMenu;
        m.w(kList) = 0;
        // New texts take records from 10 upward, clear of records 0 to 3, which the tests place by
        // hand.
        next_object = object_record(10);
        // A new text: one glyph object tagged 2049 at the list's front,
        // named by its y.
        fakes().on("func_80004220", [this](uint8_t*, zrv_context* ctx) {
            const uint32_t o = next_object;
            next_object += addr::kObjectSize;
            write_object(m, o, {2049});
            // The old head must be linked in before the head is replaced; in the other order the
            // object would point to itself and a walk of the list would never end.
            m.w(o) = m.w(kList);
            m.w(kList) = o;
            text_y[o] = uint32_t(ctx->r6);
            // Keyed by height, so a text printed later at the same y replaces the earlier entry:
            // after two screens this holds the second screen's texts.
            text_of[uint32_t(ctx->r6)] = uint32_t(ctx->r4);
        });
        fakes().on("func_8006D45C", [this](uint8_t*, zrv_context* ctx) {
            // Holds the address of the link, not of the object, so the head needs no special case.
            // After an unlink it stays put, because it already leads to the next object to test.
            uint32_t link = kList;
            while (m.w(link) != 0) {
                const uint32_t o = m.w(link);
                if ((m.hu(o + obj::kId) & uint16_t(ctx->r5)) == (uint16_t(ctx->r4) & uint16_t(ctx->r5))) {
                    m.w(link) = m.w(o);
                } else {
                    link = o;
                }
            }
        });
        fakes().on("func_8006D5DC", [this](uint8_t*, zrv_context* ctx) { palette[uint32_t(ctx->r5)] = uint32_t(ctx->r4); });
        // Buttons seen after the n-th sleep (the 12-tick confirm waits count).
        fakes().on("func_8005A88C", [this](uint8_t*, zrv_context*) {
            // Read before the count goes up, so the first sleep delivers presses[0]. Past the end
            // of the script the buttons read 0, meaning nothing is pressed.
            const uint16_t b = sleeps < presses.size() ? presses[sleeps] : 0;
            m.hu(player_buttons) = b;
            ++sleeps;
        });
    }
    std::vector<uint16_t> tags() const {
        std::vector<uint16_t> out;
        for (uint32_t o : m.list(kList)) {
            out.push_back(m.hu(o + obj::kId));
        }
        return out;
    }
    uint32_t object_at_y(uint32_t y) const {
        for (uint32_t o : m.list(kList)) {
            if (text_y.count(o) && text_y.at(o) == y) {
                return o;
            }
        }
        return 0;
    }
    // Opens the pause as player 1's title would be there, then runs the menu.
    std::string run_menu(uint32_t player, std::vector<uint16_t> buttons) {
        // The sleep count is not reset here or in SetUp, so a test can run the menu only once per
        // fixture; a second run would start partway into its script.
        presses = std::move(buttons);
        player_buttons = player != 0 ? kButtons2 : kButtons1;
        m.h(kPause) = player != 0 ? 6 : 5;
        c.prepare({0x800A76E4, 160, 65});
        func_80004220(m.rdram(), &c.ctx());  // the pause title (tag 2049), as the open step left it
        // Drops the title's own print call, so the recorded calls begin with the menu's first one.
        fakes().calls.clear();
        // Gives "returned" when the menu closes normally, or the name of the no-return fake that
        // ended it.
        return c.run_to_exit(func_8003AEB8, {player});
    }
    GameMemory m;
    Caller c{m};
    uint32_t next_object = 0;
    std::map<uint32_t, uint32_t> text_y, text_of, palette;
    std::vector<uint16_t> presses;
    uint32_t player_buttons = kButtons1;
    size_t sleeps = 0;
};

TEST_F(PauseMenu, OpeningSetsTheLevelBannerAndKeepsTextsRunning) {
    for (uint32_t player : {0u, 1u}) {
        SetUp();
        const uint32_t banner = object_record(2);
        fakes().script("func_8006EFA0", {banner});
        fakes().script("func_80002AD8", {37});
        m.h(0x8015D6D8) = 300;
        m.h(0x8015D690) = -8;
        m.hu(banner + obj::kDrawFlags) = 0x0002;
        // Two bystanders besides the menu: one shares its old number 0x0101 and must move to
        // 0x0401, the other has 0x0102 and must stay as it is. With no record left at 0x0101, the
        // later call for that number has none of these to match.
        const uint32_t text = process_record(20), other = process_record(21);
        write_process_lists(m, {kMenu, text, other}, kMenu);
        m.hu(kMenu + proc::kKind) = 0x0101;
        m.hu(text + proc::kKind) = 0x0101;
        m.hu(other + proc::kKind) = 0x0102;
        c.call(func_8003ACD8, {player});
        EXPECT_EQ(m.h(kPause), player ? 6 : 5);
        EXPECT_EQ(m.hu(kMenu + proc::kKind), 0x0400);
        EXPECT_EQ(m.hu(text + proc::kKind), 0x0401);
        EXPECT_EQ(m.hu(other + proc::kKind), 0x0102);
        auto end = fakes().calls_of("func_8005A570").at(0);
        EXPECT_EQ(end.a[0], 0x0101u);
        EXPECT_EQ(end.a[1], 0xFFFFu);
        auto make = fakes().calls_of("func_8006EFA0").at(0);
        EXPECT_EQ((std::vector<uint32_t>{make.a[0], make.a[1], make.a[2]}), (std::vector<uint32_t>{1, 160, 56}));
        EXPECT_EQ(fakes().calls_of("func_80002AD8").at(0).a[0], kPlain);
        EXPECT_EQ(m.hu(banner + obj::kPalette), 37);
        // The banner is placed relative to the two halfwords set above: 300 + 80 = 380 across and
        // -8 + 60 = 52 down.
        EXPECT_EQ(m.h(banner + 0x14), 380);
        EXPECT_EQ(m.h(banner + 0x18), 52);
        // The bit 0x0002 set beforehand survives, so the flags are added to and not overwritten:
        // 0x0002 with 0xA001 gives 0xA003.
        EXPECT_EQ(m.hu(banner + obj::kDrawFlags), 0xA003);
        EXPECT_EQ(m.hu(banner + obj::kId), 2053);
        auto link = fakes().calls_of("func_8000126C").at(0);
        EXPECT_EQ(link.a[0], banner);
        EXPECT_EQ(link.a[1], kList);
        auto title = fakes().calls_of("func_80004220").at(0);
        EXPECT_EQ(title.a[0], 0x800A76E4u);
        EXPECT_EQ(title.a[2], 65u);
    }
}

TEST_F(PauseMenu, CloseRemovesTheTextsAndResumes) {
    // Stands in for the banner that the opening leaves in the list with tag 2053; closing has to
    // remove it along with the three texts.
    write_object(m, object_record(3), {2053});
    m.w(kList) = object_record(3);
    EXPECT_EQ(run_menu(0, {0, 0, 0x0800}), "returned");
    EXPECT_EQ(m.h(kPause), 1);
    EXPECT_TRUE(tags().empty());
    EXPECT_EQ(sleeps, 3u);
    // The opening wait of 24 ticks, then two one-tick frames; the third sleep delivers 0x0800,
    // which closes without a 12-tick wait.
    EXPECT_EQ(fakes().ticks, 24u + 1 + 1);
    auto pause = fakes().calls_of("func_8008BFD4").at(0);
    EXPECT_EQ(pause.a[0], 1u);
    EXPECT_EQ(pause.a[1], 3u);
    EXPECT_EQ(fakes().calls_of("func_8008C2B4").at(0).a[0], 1u);
    EXPECT_EQ(fakes().names().front(), "func_800704D8");
    // The texts carry their tags while the menu runs: title, line 1, line 2.
    EXPECT_EQ(fakes().calls_of("func_8006D45C").size(), 4u);
}

TEST_F(PauseMenu, LinesAreTaggedAndTheCursorMoves) {
    // Down selects line 2; up and down together with line 2 selected end on
    // line 2 again (line 1 first, then the re-read selects line 2).
    EXPECT_EQ(run_menu(1, {0x4000, 0x5000, 0x1000, 0x0800}), "returned");
    EXPECT_EQ(m.h(kPause), 2);
    EXPECT_EQ(text_of[85], 0x800A76F4u);
    EXPECT_EQ(text_of[100], 0x800A76ECu);
    // Each selection paints the chosen line highlighted and the other plain.
    std::vector<uint32_t> highlighted, plain;
    // Looking up the object's y with at() also throws if the menu paints an object that the print
    // fake did not create.
    for (const FakeCall& f : fakes().calls_of("func_8006D5DC")) {
        (f.a[0] == kHighlight ? highlighted : plain).push_back(text_y.at(f.a[1]));
    }
    EXPECT_EQ(highlighted, (std::vector<uint32_t>{85, 100, 85, 100, 85}));
    EXPECT_EQ(plain, (std::vector<uint32_t>{100, 85, 100, 85, 100}));
    EXPECT_EQ(fakes().ticks, 24u + 1 + 1 + 1);
}

TEST_F(PauseMenu, ConfirmationScreenThenCloseLowersTheLevelOnce) {
    // Down, confirm (line 2: the confirmation screen), confirm (line 1: close).
    write_object(m, object_record(3), {2053});
    m.w(kList) = object_record(3);
    EXPECT_EQ(run_menu(0, {0x4000, 0x0100, 0, 0x0100, 0}), "returned");
    EXPECT_EQ(m.h(kPause), 1);
    EXPECT_TRUE(tags().empty());
    EXPECT_EQ(text_of[65], 0x800A7708u);
    EXPECT_EQ(text_of[85], 0x800A7704u);
    EXPECT_EQ(text_of[100], 0x800A7700u);
    // The 24-tick opening and one frame before each confirm is followed by its 12-tick wait; the
    // zeros in the script are what those waits deliver.
    EXPECT_EQ(fakes().ticks, 24u + 1 + 12 + 1 + 12);
    std::vector<uint32_t> removed;
    for (const FakeCall& f : fakes().calls_of("func_8006D45C")) {
        removed.push_back(f.a[0]);
    }
    // Leaving the first screen removes only the title and the two lines. The banner, 2053, stays
    // for the second screen and goes at the final close.
    EXPECT_EQ(removed, (std::vector<uint32_t>{2050, 2051, 2052, 2050, 2051, 2052, 2053}));
}

TEST_F(PauseMenu, ConfirmingLine1OfTheFirstScreenCloses) {
    EXPECT_EQ(run_menu(0, {0x0100}), "returned");
    EXPECT_EQ(m.h(kPause), 1);
    // The script ends after one press, so the 12-tick wait after the confirm reads 0.
    EXPECT_EQ(fakes().ticks, 24u + 12);
}

TEST_F(PauseMenu, QuitEndsTheMatchAndRestartsAtTheTitle) {
    // Nonzero starting values, so that the zeros checked after the quit prove real writes.
    m.hu(0x80169924) = 2;
    m.hu(0x801D7D20) = 1;
    m.h(0x80257694) = 6;
    m.hu(0x80169938) = 1;
    m.hu(0x80169BD0) = 1;
    EXPECT_EQ(run_menu(1, {0x4000, 0x0100, 0, 0x4000, 0x0100, 0}), "process_exec");
    EXPECT_EQ(m.h(kPause), 0);
    EXPECT_EQ(m.hu(0x80169924), 11);
    EXPECT_EQ(m.hu(0x801D7D20), 0);
    EXPECT_EQ(m.h(0x80257694), 0);
    EXPECT_EQ(m.hu(0x80169938), 0);
    EXPECT_EQ(m.hu(0x80169BD0), 0);
    const auto names = fakes().names();
    const std::vector<std::string> tail(names.end() - 4, names.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"func_8003A770", "func_8006C810", "func_8006D2FC", "process_exec"}));
    // process_exec gets the address of the block inside the current record, at offset 8. Its first
    // word is the new entry and its second the stack top, so both must be written before the call.
    EXPECT_EQ(fakes().calls_of("process_exec").at(0).a[0], kMenu + 8);
    EXPECT_EQ(m.w(kMenu + 8), 0x80071F0Cu);
    EXPECT_EQ(m.w(kMenu + 12), kMenu + 0x3A0);
    // The call made when the pause closes must not happen on the quit path.
    EXPECT_TRUE(fakes().calls_of("func_8008C2B4").empty());
}

TEST_F(PauseMenu, PaletteAndRetagWalkTheTextList) {
    for (uint32_t i = 0; i < 4; ++i) {
        write_object(m, object_record(i), {uint16_t(i % 2 ? 2049 : 2050)});
    }
    write_object_list(m, kList, {object_record(0), object_record(1), object_record(2), object_record(3)});
    // Retagging changes the objects still tagged 2049 and leaves other tags alone. The menu
    // therefore has to retag each text before printing the next, or both would receive the same
    // tag.
    c.call(func_8003AE74, {2051});
    EXPECT_EQ(tags(), (std::vector<uint16_t>{2050, 2051, 2050, 2051}));
    c.call(func_8003AE00, {2050, kHighlight});
    ASSERT_EQ(fakes().calls_of("func_8006D5DC").size(), 2u);
    EXPECT_EQ(palette[object_record(0)], kHighlight);
    EXPECT_EQ(palette[object_record(2)], kHighlight);
}

}  // namespace
