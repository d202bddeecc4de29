#pragma once
// The window the renderer draws into: the game's SDL window or one of its
// own, the display's refresh rate, windowed and desktop full screen, and the
// window's input routed to a listener before anyone else sees it.
//
// SDL video calls happen only on the thread that pumps SDL events: an event
// watch there caches the window position and the display mode for the
// present thread; full-screen requests made on other threads wait for the
// event thread, which applies them at its next pump (applyPendingRequests)
// or window event. A full-screen mode the window manager enters or leaves
// on its own is followed at the next pump, and handed on (takeFollowedMode)
// so that the settings show it.
#include <atomic>
#include <climits>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dlr/app/present_queue.h"
#include "rhi/rhi.h"

struct SDL_Window;

namespace DLR {

struct ApplicationWindow final : PresentWindow {
    struct Listener {
        virtual bool usesWindowMessageFilter() = 0;
        // True when the event is consumed.
        virtual bool sdlEventFilter(SDL_Event *event) = 0;
    };

    // What the event thread last saw of the window's display.
    struct DisplayCache {
        bool displayKnown = false;
        bool modeKnown = false;
        uint32_t modeRate = 0;  // Hz as the mode reports it; 0 when unknown
        bool interlaced = false;
        int32_t x = INT_MAX;
        int32_t y = INT_MAX;
    };

    rhi::RenderWindow windowHandle;
    Listener *listener = nullptr;
    uint32_t refreshRate = 0;
    bool fullScreen = false;
    bool lastMaximizedState = false;
    // The window's place and size when full screen was entered.
    struct Rect {
        int32_t x = 0, y = 0, width = 0, height = 0;
        bool operator==(const Rect &) const = default;
    } lastWindowRect;
    int32_t lastX = INT_MAX;
    int32_t lastY = INT_MAX;
    SDL_Window *sdlWindow = nullptr;
    // The listener is the one SDL's event filter asks.
    bool sdlEventFilterInstalled = false;
    // Our own window, destroyed with the wrapper.
    bool ownsWindow = false;
    bool eventWatchInstalled = false;

    ApplicationWindow() = default;
    ~ApplicationWindow() override;
    ApplicationWindow(const ApplicationWindow &) = delete;
    ApplicationWindow &operator=(const ApplicationWindow &) = delete;

    // Adopts the window; the SDL window (id 1) is the one hooked when SDL
    // video is up.
    void setupForWindow(const rhi::RenderWindow &window, Listener *listener);
    // A resizable SDL window with a 1280 x 720 client area centred on the
    // primary display; false when SDL cannot make one.
    bool setupOwnWindow(const std::string &title, Listener *listener);
    void detectRefreshRate() override;
    uint32_t getRefreshRate() override { return refreshRate; }
    // True once per change of the window's position; the first call is true.
    bool windowMoved() override;
    // Sets SDL's event filter, once, on the thread that pumps events and
    // before any listener is hooked: a wrapper's listener is hooked into it
    // later on any thread without SDL's queue being flushed, which would
    // lose or reorder what that thread queues meanwhile.
    static void hookEvents();
    // Hooks the listener into the filter (setting the filter first if no
    // thread has) and gives it the events queued already.
    void installSdlEventFilter();
    static int sdlEventWatch(void *userdata, SDL_Event *event);
    void setFullScreen(bool on);
    // Called by the thread that pumps SDL events, at every pump: follows a
    // change the window manager made on its own, else puts the hooked
    // window in the mode wanted (1 full screen, 0 windowed), else applies
    // the full-screen request another thread left. Wanted is the settings'
    // mode (-1 for none); once it is given, it stands for those requests,
    // which were made from older looks at the settings and miss a change
    // that came and went between two looks.
    static void applyPendingRequests(int wanted = -1);
    // The mode (1 full screen, 0 windowed) the window manager last put the
    // hooked window in on its own, once; -1 when none since the last call.
    static int takeFollowedMode();
    // Without a window manager, the monitor of the X server's as it has them
    // now that the place of the hooked window shares most with, else the
    // nearest; false when a window manager runs or the server gives no
    // monitors.
    static bool monitorWithoutWindowManager(const Rect &place, Rect &monitor);
    // Takes the listener out of the filter and removes the watch; called
    // before the wrapper goes.
    void unhook();

    // 59 becomes 60 and 119 becomes 120; interlaced modes count twice.
    static uint32_t roundRefreshRate(uint32_t frequency, bool interlaced);

    // The cached display facts (for the tests and the present thread).
    DisplayCache displayCache();

private:
    static int cacheWatch(void *userdata, SDL_Event *event);
    static int queuedEventFilter(void *userdata, SDL_Event *event);
    void refreshDisplayCache();
    void applyFullScreen(bool on);
    void installCacheWatch();
    void noteWindowManagerState();
    void followWindowManager(bool on);
    bool windowManagerRuns();
    // Without a window manager, fits the window again when the monitors
    // change: full screen to a monitor that is there, a window inside one.
    void keepOnMonitors();
    // The server's screen-change events, on a connection of their own.
    void watchScreenChanges();
    // Whether a screen change came since the last call.
    bool screenChanged();
    // The request another thread left, once; -1 for none.
    int takeRequest();

    std::mutex cacheMutex;
    DisplayCache cache;
    std::thread::id eventThread;
    std::atomic<int> pendingFullScreen{-1};
    // The event thread is handed the settings' mode at every pump.
    bool settingsHoldMode = false;
    // The X11 window, when SDL's is one.
    void *x11Display = nullptr;
    uint64_t x11Window = 0;
    // Full screen as the window manager's state of the window last said,
    // and whether a change of ours has yet to show there.
    bool windowManagerFullScreen = false;
    bool awaitingWindowManager = false;
    // Maximised as that state last said outside full screen.
    bool windowManagerMaximized = false;
    // A change the window manager made, for the event thread's next pump.
    int windowManagerChange = -1;
    // The monitors at the last look, and whether there was one.
    std::vector<Rect> knownMonitors;
    bool monitorsRead = false;
    void *screenEvents = nullptr;
    int screenChangeEvent = 0;
};

}  // namespace DLR
