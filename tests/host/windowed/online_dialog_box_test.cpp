// The online dialogs of the program itself ("--mp host", "--mp join") under
// a window manager: an invalid entry's message box, raised from inside the
// running dialog, is drawn with its text; Return closes it and the dialog
// stays, and Cancel ends the program. Run with the synthetic test game and,
// where it is built, with the boot program and its cartridge image.
#include <X11/keysym.h>

#include "windowed_fixture.h"
#ifdef BOOT_GAME_PATH
#include "game_image.h"
#endif

namespace {
using namespace windowed_test;

// What is wrong with the box as the screen shows it: light, with dark text
// on it, not black.
std::string box_fault(const rhi_test::Screenshot& s) {
    const auto [light, dark] = light_and_dark(s);
    if (light > size_t(s.width) * s.height / 2 && dark > 100) return "";
    return "the box is not drawn: " + std::to_string(light) + " light and " + std::to_string(dark) + " dark pixels of " +
           std::to_string(size_t(s.width) * s.height);
}

// A dialog's controls, from its layout in dialog units (two pixels each).
struct Point {
    int x, y;
};

struct Case {
    const char* mode;
    const char* dialog;
    const char* box;
    Point clear;  // a field emptied and given zero, if any
    Point press;  // the button that checks the entry
    Point cancel;
};

// A program the dialogs run in, and the ROM it is started with.
struct Program {
    const char* name;
    const char* path;
    const char* rom;
    void (*write_rom)(const fs::path& path);
};

class OnlineDialogBox : public WindowedProgram, public ::testing::WithParamInterface<Program> {
protected:
    void SetUp() override {
        WindowedProgram::SetUp();
        const Program& p = GetParam();
        if (p.write_rom == nullptr) return;
        fs::copy_file(p.path, exe_, fs::copy_options::overwrite_existing);
        p.write_rom(dir_ / p.rom);
    }

    void click(XServer& x, Window w, Point at) { x.click(w, at.x, at.y); }

    void run(const Case& c) {
        SCOPED_TRACE(c.mode);
        // Each wait takes what is left of the case's time, so that both
        // cases end inside ctest's limit, each failure saying what it
        // waited for.
        const auto end = std::chrono::steady_clock::now() + kCaseTime;
        const auto left = [&](std::chrono::seconds most) {
            const auto rest = std::chrono::ceil<std::chrono::seconds>(end - std::chrono::steady_clock::now());
            return std::clamp(rest, std::chrono::seconds(1), most);
        };
        XServer x(dir_);
        ASSERT_NE(x.display(), nullptr) << x.error();
        std::string error;
        ASSERT_TRUE(x.start_window_manager(error)) << error;
        const pid_t game = start({"--rom", (dir_ / GetParam().rom).string(), "--mp", c.mode},
                                 env({{"DISPLAY", x.name()}}));
        ASSERT_GT(game, 0);
        const Window dialog = x.wait_for(c.dialog, left(100s));
        ASSERT_NE(dialog, 0u) << "waited for the dialog \"" << c.dialog << "\"\n" << read_text(file("stderr.txt"));
        // Pressed once drawn: a click before GTK has laid the dialog out
        // lands on another control, or on none.
        steady(x, dialog, nullptr, "the dialog", left(30s));
        if (c.clear.x != 0) {
            // The field's text selected whole (seen in the primary selection)
            // before 0 is typed over it, until the field is seen to hold 0: a
            // key taken before the click is done leaves a port the program
            // would host on.
            const auto digits = [](const std::string& t) {
                return !t.empty() && t.find_first_not_of("0123456789") == std::string::npos;
            };
            std::string held;
            for (int tries = 0; tries < 5 && held != "0"; ++tries) {
                if (tries > 0) std::printf("[test] the port field held \"%s\": 0 typed again\n", held.c_str());
                click(x, dialog, c.clear);
                if (!digits(select_all_until(x, dialog, digits, left(5s)))) continue;
                x.key(dialog, XK_0);
                held = select_all_until(x, dialog, [](const std::string& t) { return t == "0"; }, left(5s));
            }
            ASSERT_EQ(held, "0") << "the field never showed 0 in five tries";
        }
        click(x, dialog, c.press);
        const Window box = x.wait_for(c.box, left(60s));
        ASSERT_NE(box, 0u) << "waited for the message box \"" << c.box << "\"";

        // Drawn within the time, in its window and on the screen, the pointer
        // moved over it on the way.
        rhi_test::Screenshot shot, screen;
        std::string fault = "no screenshot";
        for (auto deadline = std::chrono::steady_clock::now() + left(60s); std::chrono::steady_clock::now() < deadline;
             std::this_thread::sleep_for(200ms)) {
            x.pointer(box, 10, 10);
            if (!x.screenshot(c.box, shot, error, left(5s))) {
                fault = error;
                continue;
            }
            fault = box_fault(shot);
            if (fault.empty()) {
                fault = x.screen_area(box, screen) ? box_fault(screen) : "the screen's pixels could not be read";
                if (!fault.empty()) fault = "on the screen, " + fault;
            }
            if (fault.empty()) break;
        }
        keep(shot, std::string(c.mode) + "-box");
        keep(screen, std::string(c.mode) + "-screen");
        EXPECT_EQ(fault, "") << "waited for the message box to be drawn";

        x.key(box, XK_Return);
        for (auto deadline = std::chrono::steady_clock::now() + left(60s);
             x.find(c.box) != 0 && std::chrono::steady_clock::now() < deadline;)
            std::this_thread::sleep_for(50ms);
        EXPECT_EQ(x.find(c.box), 0u) << "waited for Return to close the box";
        ASSERT_EQ(x.find(c.dialog), dialog) << "the dialog went with the box";

        click(x, dialog, c.cancel);
        const int status = exit_status_within(game, left(60s));
        ASSERT_NE(status, -1) << "waited for Cancel to end the program";
        EXPECT_EQ(status, 0) << read_text(file("stderr.txt"));
    }

    // Two cases inside ctest's 300 s.
    static constexpr std::chrono::seconds kCaseTime{130};
};

TEST_P(OnlineDialogBox, AnInvalidEntrysBoxIsDrawnWithItsTextAndReturnLeavesTheDialog) {
    // Host: the port field at (120, 86, 60 x 13), Host at (140, 128), Cancel
    // at (198, 128), each 54 x 15. Join: the address left empty, Join at
    // (140, 146), Cancel at (198, 146).
    const Case cases[] = {
        {"host", "Steel Fist Saga - Host an online game", "Host a game", {300, 185}, {334, 271}, {450, 271}},
        {"join", "Steel Fist Saga - Join an online game", "Join a game", {0, 0}, {334, 307}, {450, 307}},
    };
    for (const Case& c : cases) {
        run(c);
        if (HasFatalFailure()) return;
    }
}

const Program kPrograms[] = {
    {"SyntheticGame", SYNTHETIC_GAME_PATH, "synthetic.z64", nullptr},
#ifdef BOOT_GAME_PATH
    {"BootProgram", BOOT_GAME_PATH, "game.z64", game_image::write_rom},
#endif
};
INSTANTIATE_TEST_SUITE_P(Programs, OnlineDialogBox, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<Program>& info) { return std::string(info.param.name); });

}  // namespace
