// The window with the window manager's frame around it lies inside the
// screen: at start on a screen no larger than the window's own size, and
// again after the screen shrinks under it (Xorg's dummy driver, resized by
// xrandr, with openbox); without a window manager, full screen on a second
// monitor or on a screen shrunk to the window's own rectangle, and the
// window inside the screen whenever a monitor goes or the screen shrinks,
// after its window manager was killed, and across monitors set without an
// event.
#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <array>

#include "window_mode_probe.h"
#include "windowed_fixture.h"

namespace {
using namespace windowed_test;

class WindowFit : public GraphicsTabProgram {
protected:
    void SetUp() override {
        GraphicsTabProgram::SetUp();
        if (HasFatalFailure()) return;
        link_assets();
    }

    // The program under openbox.
    void start_managed(XServer& x) {
        std::string error;
        ASSERT_TRUE(x.start_window_manager(error)) << error;
        ASSERT_NO_FATAL_FAILURE(start_without_rom(x));
    }

    // The window's frame on the root window, from the client's place and
    // the frame extents the window manager gives it; empty before it does.
    std::string frame(XServer& x, Window w, int& left, int& top, int& right, int& bottom) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const Atom extents = XInternAtom(x.display(), "_NET_FRAME_EXTENTS", False);
        if (XGetWindowProperty(x.display(), w, extents, 0, 4, False, XA_CARDINAL, &type, &format, &count, &after,
                               &data) != Success || count != 4) {
            if (data != nullptr) XFree(data);
            return "";
        }
        const long* e = reinterpret_cast<const long*>(data);
        XWindowAttributes a{};
        XGetWindowAttributes(x.display(), w, &a);
        int cx = 0, cy = 0;
        Window child = 0;
        XTranslateCoordinates(x.display(), w, DefaultRootWindow(x.display()), 0, 0, &cx, &cy, &child);
        left = cx - int(e[0]);
        right = cx + a.width + int(e[1]);
        top = cy - int(e[2]);
        bottom = cy + a.height + int(e[3]);
        XFree(data);
        return "frame " + std::to_string(left) + "," + std::to_string(top) + "-" + std::to_string(right) + "," +
               std::to_string(bottom) + " (client " + std::to_string(a.width) + "x" + std::to_string(a.height) + ")";
    }

    // Waits until the window's frame lies inside a screen of the size.
    void expect_inside(XServer& x, Window w, int width, int height, const std::string& when) {
        std::string seen;
        for (auto deadline = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < deadline;
             std::this_thread::sleep_for(50ms)) {
            int left = 0, top = 0, right = 0, bottom = 0;
            seen = frame(x, w, left, top, right, bottom);
            if (!seen.empty() && left >= 0 && top >= 0 && right <= width && bottom <= height) return;
        }
        ADD_FAILURE() << when << ": the window's frame is not inside the " << width << "x" << height
                      << " screen: " << seen << "\n"
                      << read_text(dir_ / "stderr.txt");
    }
};

TEST_F(WindowFit, TheWindowAndItsFrameLieInsideTheScreenAtStartAndAfterItShrinks) {
    XServer x(dir_, std::vector<std::string>{"1600x900", "1280x720"});
    ASSERT_NE(x.display(), nullptr) << x.error();
    ASSERT_NO_FATAL_FAILURE(start_managed(x));
    const Window w = x.find(title_);
    ASSERT_NE(w, 0u);
    expect_inside(x, w, 1600, 900, "at start");
    ASSERT_TRUE(x.resize_screen("1280x720"));
    expect_inside(x, w, 1280, 720, "after the screen shrank");
    x.request_close(x.find(title_));
    EXPECT_EQ(wait_for_exit(), 0) << read_text(dir_ / "stderr.txt");
}

// The window's place and size on the root window, as "WxH+X+Y".
std::string geometry(XServer& x, Window w) {
    XWindowAttributes a{};
    int left = 0, top = 0;
    Window child = 0;
    if (XGetWindowAttributes(x.display(), w, &a) == 0) return "no window";
    XTranslateCoordinates(x.display(), w, DefaultRootWindow(x.display()), 0, 0, &left, &top, &child);
    return std::to_string(a.width) + "x" + std::to_string(a.height) + "+" + std::to_string(left) + "+" +
           std::to_string(top);
}

// A probe of the window's place and size ("WxH+X+Y") and of the page drawn
// for that size.
std::function<std::string(const rhi_test::Screenshot&)> placed(XServer& x, Window w, const std::string& want) {
    return [&x, w, want](const rhi_test::Screenshot& s) {
        const std::string seen = geometry(x, w);
        if (seen != want) return "the window is at " + seen + ", not " + want;
        if (s.width != uint32_t(std::stoi(want)) || s.height != uint32_t(std::stoi(want.substr(want.find('x') + 1))))
            return "the shot is " + std::to_string(s.width) + "x" + std::to_string(s.height);
        return launcher_entries_fault(s);
    };
}

// A monitor's place: x, y, width, height.
using Monitor = std::array<int, 4>;

// The same for a window that lies anywhere inside one of the monitors.
std::function<std::string(const rhi_test::Screenshot&)> inside_one_of(XServer& x, Window w,
                                                                       std::vector<Monitor> monitors) {
    return [&x, w, monitors](const rhi_test::Screenshot& s) {
        XWindowAttributes a{};
        int left = 0, top = 0;
        Window child = 0;
        if (XGetWindowAttributes(x.display(), w, &a) == 0) return std::string("no window");
        XTranslateCoordinates(x.display(), w, DefaultRootWindow(x.display()), 0, 0, &left, &top, &child);
        const auto holds = [&](const Monitor& m) {
            return left >= m[0] && top >= m[1] && left + a.width <= m[0] + m[2] && top + a.height <= m[1] + m[3];
        };
        if (std::none_of(monitors.begin(), monitors.end(), holds)) {
            std::string named;
            for (const Monitor& m : monitors)
                named += (named.empty() ? "" : " or ") + std::to_string(m[2]) + "x" + std::to_string(m[3]) + "+" +
                         std::to_string(m[0]) + "+" + std::to_string(m[1]);
            return "the window is at " + geometry(x, w) + ", not inside " + named;
        }
        if (s.width != uint32_t(a.width) || s.height != uint32_t(a.height))
            return "the shot is " + std::to_string(s.width) + "x" + std::to_string(s.height);
        return launcher_entries_fault(s);
    };
}

std::function<std::string(const rhi_test::Screenshot&)> inside(XServer& x, Window w, int mx, int my, int mw, int mh) {
    return inside_one_of(x, w, {{mx, my, mw, mh}});
}

// The root window's _NET_SUPPORTING_WM_CHECK naming the window, as a window
// manager sets it; 0 takes the property away.
void name_check_window(XServer& x, Window named) {
    const Window root = DefaultRootWindow(x.display());
    const Atom check = XInternAtom(x.display(), "_NET_SUPPORTING_WM_CHECK", False);
    if (named == 0) {
        XDeleteProperty(x.display(), root, check);
    } else {
        XChangeProperty(x.display(), root, check, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&named), 1);
    }
    XSync(x.display(), False);
}

// Without a window manager, on the second of two monitors (1600x900, and
// 1280x1024 right of it): F11 fills that monitor with the window and the
// page drawn for it, and F11 again gives the window its place and size
// back. So too where a window manager that ended left the root's check
// property naming its window, gone now, from before the program started,
// or naming a window that doesn't name itself.
TEST_F(WindowFit, FullScreenOnTheSecondMonitorFillsItAndGivesThePlaceBack) {
    XServer x(dir_, std::vector<std::string>{"1600x900", "1280x1024"}, 2880);
    ASSERT_NE(x.display(), nullptr) << x.error();
    ASSERT_TRUE(x.add_monitor_right("1280x1024"));
    const Window root = DefaultRootWindow(x.display());
    const Window gone = XCreateSimpleWindow(x.display(), root, 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow(x.display(), gone);
    const Window not_naming_itself = XCreateSimpleWindow(x.display(), root, 0, 0, 1, 1, 0, 0, 0);
    name_check_window(x, gone);
    ASSERT_NO_FATAL_FAILURE(start_without_rom(x));
    const Window w = x.find(title_);
    ASSERT_NE(w, 0u);
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("at start", inside(x, w, 0, 0, 1600, 900)));
    XMoveResizeWindow(x.display(), w, 1600, 150, 1280, 720);
    XSync(x.display(), False);
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("on the second monitor", placed(x, w, "1280x720+1600+150")));
    const struct {
        const char* check;
        Window named;
    } checks[] = {{"names a window that is gone", gone},
                  {"names a window that doesn't name itself", not_naming_itself},
                  {"is not there", 0}};
    for (const auto& c : checks) {
        name_check_window(x, c.named);
        x.key(w, XK_F11);
        ASSERT_NO_FATAL_FAILURE(wait_for_shot(std::string("full screen where the check ") + c.check,
                                              placed(x, w, "1280x1024+1600+0")));
        x.key(w, XK_F11);
        ASSERT_NO_FATAL_FAILURE(wait_for_shot(std::string("windowed again where the check ") + c.check,
                                              placed(x, w, "1280x720+1600+150")));
    }
    x.request_close(x.find(title_));
    EXPECT_EQ(wait_for_exit(), 0) << read_text(dir_ / "stderr.txt");
}

// Without a window manager, monitors that go or change under the window
// leave it and its page inside the screen. On the second of two monitors
// (1600x900, and 1280x1024 right of it) turned off: a window comes onto the
// first, and F11 then fills the first; full screen on the second comes to
// fill the first.
TEST_F(WindowFit, AMonitorThatGoesLeavesTheWindowOnTheOneThatStays) {
    XServer x(dir_, std::vector<std::string>{"1600x900", "1280x1024"}, 2880);
    ASSERT_NE(x.display(), nullptr) << x.error();
    ASSERT_TRUE(x.add_monitor_right("1280x1024"));
    ASSERT_NO_FATAL_FAILURE(start_without_rom(x));
    const Window w = x.find(title_);
    ASSERT_NE(w, 0u);
    for (const bool full : {false, true}) {
        if (full) {
            ASSERT_TRUE(x.add_monitor_right("1280x1024"));
        }
        // Moved as its user drags it; a move made while SDL takes in the
        // monitor that came back may be undone, and is made again.
        for (int tries = 0; tries < 20 && geometry(x, w) != "1280x720+1600+150"; tries++) {
            XMoveResizeWindow(x.display(), w, 1600, 150, 1280, 720);
            XSync(x.display(), False);
            std::this_thread::sleep_for(500ms);
        }
        ASSERT_NO_FATAL_FAILURE(wait_for_shot(full ? "windowed before full screen on the second monitor"
                                                   : "windowed on the second monitor",
                                              placed(x, w, "1280x720+1600+150")));
        if (full) {
            x.key(w, XK_F11);
            ASSERT_NO_FATAL_FAILURE(wait_for_shot("full screen on the second monitor", placed(x, w, "1280x1024+1600+0")));
        }
        ASSERT_TRUE(x.turn_off("DUMMY1"));
        if (full) {
            ASSERT_NO_FATAL_FAILURE(wait_for_shot("full screen once it went", placed(x, w, "1600x900+0+0")));
            x.key(w, XK_F11);
            ASSERT_NO_FATAL_FAILURE(wait_for_shot("windowed after it went", inside(x, w, 0, 0, 1600, 900)));
        } else {
            ASSERT_NO_FATAL_FAILURE(wait_for_shot("windowed once it went", inside(x, w, 0, 0, 1600, 900)));
            x.key(w, XK_F11);
            ASSERT_NO_FATAL_FAILURE(wait_for_shot("full screen after it went", placed(x, w, "1600x900+0+0")));
            x.key(w, XK_F11);
            ASSERT_NO_FATAL_FAILURE(wait_for_shot("windowed again after it went", inside(x, w, 0, 0, 1600, 900)));
        }
    }
    x.request_close(x.find(title_));
    EXPECT_EQ(wait_for_exit(), 0) << read_text(dir_ / "stderr.txt");
}

// Without a window manager, the monitors changed under the running program
// (1920x1080 left of 1366x768, then 1600x900 with 1280x1024 right of it),
// then the window moved across their border, to +1500+100 and to
// +1000+100: each time it comes to lie whole inside a monitor there now.
// Then, with the root's check property naming the root itself, which is no
// window manager, F11 fills the monitor the window is on.
TEST_F(WindowFit, AWindowMovedAfterTheMonitorsChangedLiesInsideOneThereNow) {
    XServer x(dir_, std::vector<std::string>{"1920x1080", "1600x900"}, 1920 + 1366);
    ASSERT_NE(x.display(), nullptr) << x.error();
    ASSERT_TRUE(x.add_monitor("1366x768", "--right-of"));
    ASSERT_NO_FATAL_FAILURE(start_without_rom(x));
    const Window w = x.find(title_);
    ASSERT_NE(w, 0u);
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("on the left monitor", inside(x, w, 0, 0, 1920, 1080)));
    ASSERT_TRUE(x.arrange_monitors("1600x900", "1280x1024"));
    const std::vector<Monitor> now = {{0, 0, 1600, 900}, {1600, 0, 1280, 1024}};
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("after the monitors changed", inside_one_of(x, w, now)));
    for (const int left : {1500, 1000}) {
        XMoveWindow(x.display(), w, left, 100);
        XSync(x.display(), False);
        ASSERT_NO_FATAL_FAILURE(
            wait_for_shot("moved to +" + std::to_string(left) + "+100", inside_one_of(x, w, now), 90s));
    }
    name_check_window(x, DefaultRootWindow(x.display()));
    x.key(w, XK_F11);
    // The page drawn for the whole window: its last row is the page's, not
    // the black of a page laid out for a smaller one.
    const auto full = placed(x, w, "1280x1024+1600+0");
    ASSERT_NO_FATAL_FAILURE(wait_for_shot(
        "full screen where the check names the root",
        [&](const rhi_test::Screenshot& s) {
            const std::string fault = full(s);
            if (!fault.empty()) return fault;
            for (uint32_t px = 0; px < s.width; px++)
                if (s.at(px, s.height - 1)[2] > 0) return std::string();
            return std::string("the page's last row is black");
        },
        90s));
    x.request_close(x.find(title_));
    EXPECT_EQ(wait_for_exit(), 0) << read_text(dir_ / "stderr.txt");
}

// Without a window manager, the screen shrunk from 1600x900 to 1280x720
// under the window: it comes inside, and F11 fills the smaller screen.
TEST_F(WindowFit, AScreenThatShrinksLeavesTheWindowInsideWithoutAWindowManager) {
    XServer x(dir_, std::vector<std::string>{"1600x900", "1280x720"});
    ASSERT_NE(x.display(), nullptr) << x.error();
    ASSERT_NO_FATAL_FAILURE(start_without_rom(x));
    const Window w = x.find(title_);
    ASSERT_NE(w, 0u);
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("at start", inside(x, w, 0, 0, 1600, 900)));
    ASSERT_TRUE(x.resize_screen("1280x720"));
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("after the screen shrank", inside(x, w, 0, 0, 1280, 720)));
    x.key(w, XK_F11);
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("full screen on the smaller screen", placed(x, w, "1280x720+0+0")));
    x.request_close(x.find(title_));
    EXPECT_EQ(wait_for_exit(), 0) << read_text(dir_ / "stderr.txt");
}

// Without a window manager, a 1920x1080 monitor left of a 1366x768 one
// turned off under the full-screen window: the window fills the one that
// stays, now at the screen's left, and F11 puts it inside that one.
TEST_F(WindowFit, FullScreenOnALeftMonitorThatGoesFillsTheOneThatStays) {
    XServer x(dir_, std::vector<std::string>{"1920x1080"}, 1920 + 1366);
    ASSERT_NE(x.display(), nullptr) << x.error();
    ASSERT_TRUE(x.add_monitor("1366x768", "--right-of"));
    ASSERT_NO_FATAL_FAILURE(start_without_rom(x));
    const Window w = x.find(title_);
    ASSERT_NE(w, 0u);
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("on the left monitor", inside(x, w, 0, 0, 1920, 1080)));
    x.key(w, XK_F11);
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("full screen on the left monitor", placed(x, w, "1920x1080+0+0")));
    ASSERT_TRUE(x.turn_off("DUMMY0"));
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("full screen once it went", placed(x, w, "1366x768+0+0")));
    x.key(w, XK_F11);
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("windowed after it went", inside(x, w, 0, 0, 1366, 768)));
    x.request_close(x.find(title_));
    EXPECT_EQ(wait_for_exit(), 0) << read_text(dir_ / "stderr.txt");
}

// What is wrong with a page laid out for the shot's width: the margins
// left and right of it, in its middle row, are the same.
std::string centred_page_fault(const rhi_test::Screenshot& s) {
    const uint32_t y = s.height / 2;
    const auto background = [&](uint32_t x) {
        for (int c = 0; c < 3; c++)
            if (std::abs(int(s.at(x, y)[c]) - int(s.at(0, y)[c])) > 8) return false;
        return true;
    };
    uint32_t left = 0, right = 0;
    while (left < s.width && background(left)) left++;
    while (right < s.width && background(s.width - 1 - right)) right++;
    if (std::abs(int(left) - int(right)) > int(s.width / 100))
        return "the page is laid out for another width: its margins are " + std::to_string(left) + " and " +
               std::to_string(right);
    return "";
}

// Without a window manager, started on 1920x1080 beside 1366x768, the
// second monitor turned off and the screen shrunk under the window with the
// settings' Graphics tab open, to 1600x900 and then to 1280x800: each time
// the window comes to the monitor's whole rectangle. F11 then keeps that
// rectangle with the tab laid out for it (the mode's row shows Fullscreen),
// and F11 again gives the same rectangle back, with the tab showing
// Windowed.
TEST_F(WindowFit, FullScreenOnAShrunkScreenTheWindowFillsLaysThePageOutForIt) {
    XServer x(dir_, std::vector<std::string>{"1920x1080", "1600x900", "1280x800"}, 1920 + 1366);
    ASSERT_NE(x.display(), nullptr) << x.error();
    ASSERT_TRUE(x.add_monitor("1366x768", "--right-of"));
    ASSERT_NO_FATAL_FAILURE(start_without_rom(x));
    const Window w = x.find(title_);
    ASSERT_NE(w, 0u);
    ASSERT_NO_FATAL_FAILURE(open_graphics(x));
    // The window at the place ("WxH+0+0") with the tab in the mode, laid
    // out for the whole window.
    const auto filled = [&](const std::string& want, int choice) {
        return [&x, w, want, choice](const rhi_test::Screenshot& s) {
            const std::string seen = geometry(x, w);
            if (seen != want) return "the window is at " + seen + ", not " + want;
            if (want.rfind(std::to_string(s.width) + "x" + std::to_string(s.height) + "+", 0) != 0)
                return "the shot is " + std::to_string(s.width) + "x" + std::to_string(s.height);
            const std::string fault = window_mode_fault(s, choice);
            return fault.empty() ? centred_page_fault(s) : fault;
        };
    };
    ASSERT_TRUE(x.turn_off("DUMMY1"));
    ASSERT_TRUE(x.resize_screen("1600x900"));
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("on the 1600x900 screen", filled("1600x900+0+0", 0)));
    ASSERT_TRUE(x.resize_screen("1280x800"));
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("on the 1280x800 screen", filled("1280x800+0+0", 0)));
    x.key(w, XK_F11);
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("full screen on the shrunk screen", filled("1280x800+0+0", 1), 30s));
    x.key(w, XK_F11);
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("windowed again on the shrunk screen", filled("1280x800+0+0", 0), 30s));
    x.request_close(x.find(title_));
    EXPECT_EQ(wait_for_exit(), 0) << read_text(dir_ / "stderr.txt");
}

// openbox killed under the program leaves its frame extents on the window;
// the window then moved to +1000+500 comes to lie inside the 1600x900
// screen, as without a window manager.
TEST_F(WindowFit, AWindowMovedAfterTheWindowManagerWasKilledLiesInsideTheScreen) {
    XServer x(dir_, std::vector<std::string>{"1600x900"});
    ASSERT_NE(x.display(), nullptr) << x.error();
    ASSERT_NO_FATAL_FAILURE(start_managed(x));
    const Window w = x.find(title_);
    ASSERT_NE(w, 0u);
    expect_inside(x, w, 1600, 900, "under the window manager");
    x.kill_window_manager();
    int left = 0, top = 0, right = 0, bottom = 0;
    ASSERT_NE(frame(x, w, left, top, right, bottom), "") << "the frame extents went with the window manager";
    XMoveWindow(x.display(), w, 1000, 500);
    XSync(x.display(), False);
    ASSERT_NO_FATAL_FAILURE(
        wait_for_shot("moved after the window manager was killed", inside(x, w, 0, 0, 1600, 900), 60s));
    x.request_close(x.find(title_));
    EXPECT_EQ(wait_for_exit(), 0) << read_text(dir_ / "stderr.txt");
}

// Without a window manager, the one 1920x1080 output split in two monitors
// by RandR's own monitors under the running program (no screen-change
// event comes): a window moved across the split comes to lie inside one
// half.
TEST_F(WindowFit, AWindowMovedAcrossMonitorsSetWithoutAnEventLiesInsideOne) {
    XServer x(dir_, std::vector<std::string>{"1920x1080"});
    ASSERT_NE(x.display(), nullptr) << x.error();
    ASSERT_NO_FATAL_FAILURE(start_without_rom(x));
    const Window w = x.find(title_);
    ASSERT_NE(w, 0u);
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("at start", inside(x, w, 0, 0, 1920, 1080)));
    ASSERT_TRUE(x.set_monitor("left-half", "960/254x1080/286+0+0", "DUMMY0"));
    ASSERT_TRUE(x.set_monitor("right-half", "960/254x1080/286+960+0", "none"));
    XMoveResizeWindow(x.display(), w, 480, 100, 800, 450);
    XSync(x.display(), False);
    ASSERT_NO_FATAL_FAILURE(wait_for_shot("moved across the split",
                                          inside_one_of(x, w, {{0, 0, 960, 1080}, {960, 0, 960, 1080}}), 60s));
    x.request_close(x.find(title_));
    EXPECT_EQ(wait_for_exit(), 0) << read_text(dir_ / "stderr.txt");
}

}  // namespace
