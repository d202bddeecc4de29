#include "dlr/app/application_window.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <utility>
#include <vector>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/extensions/Xrandr.h>

namespace DLR {

namespace {

// The wrapper whose watch is installed, for the event thread's pump; its
// mutex keeps the wrapper alive while a request is applied.
std::mutex pumpedMutex;
ApplicationWindow *pumpedWindow = nullptr;
// The mode the window manager last chose on its own, for the settings.
std::atomic<int> followedMode{-1};

// SDL's event filter is set once, by the thread that pumps events; the
// wrapper whose listener it asks is swapped here, so that SDL's queue is
// never flushed while that thread fills it. The calls under way keep the
// wrapper alive until its unhook.
std::atomic<ApplicationWindow *> filteredWindow{nullptr};
std::atomic<int> filterCalls{0};
// The filter set before ours, which ours hands on to.
SDL_EventFilter chainedFilter = nullptr;
void *chainedFilterUserdata = nullptr;

// The atoms of a window property's value, or none.
std::vector<Atom> atomsOf(Display *display, Window window, const char *property) {
    std::vector<Atom> atoms;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(display, window, XInternAtom(display, property, False), 0, 64, False, AnyPropertyType,
                           &type, &format, &count, &after, &data) == Success && data != nullptr) {
        if (format == 32) {
            const auto *values = reinterpret_cast<const unsigned long *>(data);
            atoms.assign(values, values + count);
        }
        XFree(data);
    }
    return atoms;
}

// Whether the requests made by ask failed on the X server (a window that
// is gone), taken by a handler of our own instead of Xlib's, which ends
// the process.
bool serverFailed = false;
int noteServerFailure(Display *, XErrorEvent *) {
    serverFailed = true;
    return 0;
}
template <typename Ask>
bool failsOnServer(Display *display, const Ask &ask) {
    XSync(display, False);
    serverFailed = false;
    const auto previous = XSetErrorHandler(&noteServerFailure);
    ask();
    XSync(display, False);
    XSetErrorHandler(previous);
    return serverFailed;
}

using Rect = ApplicationWindow::Rect;

// The monitors as the X server has them now: SDL's list keeps a monitor
// that was turned off and the mode a monitor had. Empty when the server
// can't tell (no RandR 1.5).
std::vector<Rect> monitorsOf(Display *display) {
    std::vector<Rect> monitors;
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XRRQueryExtension(display, &event, &error) || !XRRQueryVersion(display, &major, &minor) ||
        major * 100 + minor < 105) {
        return monitors;
    }
    int count = 0;
    XRRMonitorInfo *info = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
    for (int i = 0; i < count; i++) {
        monitors.push_back({info[i].x, info[i].y, info[i].width, info[i].height});
    }
    if (info != nullptr) {
        XRRFreeMonitors(info);
    }
    return monitors;
}

// The monitor that holds most of the place, else the one nearest to its
// middle; monitors is not empty.
Rect monitorOf(const std::vector<Rect> &monitors, const Rect &place) {
    const int64_t middleX = int64_t(place.x) + place.width / 2, middleY = int64_t(place.y) + place.height / 2;
    Rect best = monitors.front();
    int64_t bestShared = -1, bestDistance = std::numeric_limits<int64_t>::max();
    for (const Rect &m : monitors) {
        const int64_t wide = std::min<int64_t>(int64_t(place.x) + place.width, int64_t(m.x) + m.width) -
                             std::max<int64_t>(place.x, m.x);
        const int64_t tall = std::min<int64_t>(int64_t(place.y) + place.height, int64_t(m.y) + m.height) -
                             std::max<int64_t>(place.y, m.y);
        const int64_t shared = wide > 0 && tall > 0 ? wide * tall : 0;
        const int64_t dx = std::max<int64_t>({int64_t(m.x) - middleX, middleX - (int64_t(m.x) + m.width), 0});
        const int64_t dy = std::max<int64_t>({int64_t(m.y) - middleY, middleY - (int64_t(m.y) + m.height), 0});
        const int64_t distance = dx * dx + dy * dy;
        if (shared > bestShared || (shared == bestShared && distance < bestDistance)) {
            best = m;
            bestShared = shared;
            bestDistance = distance;
        }
    }
    return best;
}

// The place moved as little as it takes to lie inside the monitor, and no
// larger than it.
Rect inside(const Rect &place, const Rect &monitor) {
    Rect fitted = place;
    fitted.width = std::min(place.width, monitor.width);
    fitted.height = std::min(place.height, monitor.height);
    fitted.x = std::clamp(place.x, monitor.x, monitor.x + monitor.width - fitted.width);
    fitted.y = std::clamp(place.y, monitor.y, monitor.y + monitor.height - fitted.height);
    return fitted;
}

void moveResize(Display *display, uint64_t window, const Rect &place) {
    XMoveResizeWindow(display, Window(window), place.x, place.y, unsigned(place.width), unsigned(place.height));
    XFlush(display);
}

// The window's place on the root window as the server has it.
bool serverPlaceOf(Display *display, uint64_t window, Rect &place) {
    XWindowAttributes attributes{};
    Window child = 0;
    if (XGetWindowAttributes(display, Window(window), &attributes) == 0 ||
        !XTranslateCoordinates(display, Window(window), DefaultRootWindow(display), 0, 0, &place.x, &place.y,
                               &child)) {
        return false;
    }
    place.width = attributes.width;
    place.height = attributes.height;
    return true;
}

// The window moved and sized to the place, and SDL told. SDL learns the
// window's size from the server's notices of a change only, so where the
// server has the place already while SDL thinks otherwise (full screen
// sized to SDL's own monitor list, which keeps a monitor's size from the
// start), the window goes a pixel in from it first.
void placeWindow(Display *display, SDL_Window *sdlWindow, uint64_t window, const Rect &place) {
    Rect server, sdl;
    SDL_GetWindowPosition(sdlWindow, &sdl.x, &sdl.y);
    SDL_GetWindowSize(sdlWindow, &sdl.width, &sdl.height);
    if (sdl != place && place.width > 1 && place.height > 1 && serverPlaceOf(display, window, server) &&
        server == place) {
        moveResize(display, window, {place.x + 1, place.y + 1, place.width - 1, place.height - 1});
    }
    moveResize(display, window, place);
}

}  // namespace

ApplicationWindow::~ApplicationWindow() {
    unhook();
    if (ownsWindow && sdlWindow != nullptr) {
        SDL_DestroyWindow(sdlWindow);
    }
}

uint32_t ApplicationWindow::roundRefreshRate(uint32_t frequency, bool interlaced) {
    uint32_t rate = interlaced ? frequency * 2 : frequency;
    if (rate % 10 == 9) {
        rate += 1;
    }
    return rate;
}

void ApplicationWindow::setupForWindow(const rhi::RenderWindow &window, Listener *newListener) {
    windowHandle = window;
    listener = newListener;
    if (eventThread == std::thread::id()) {
        eventThread = std::this_thread::get_id();
    }
    if (sdlWindow == nullptr && SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        sdlWindow = SDL_GetWindowFromID(1);
    }
    if (sdlWindow != nullptr) {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(sdlWindow, &info) && info.subsystem == SDL_SYSWM_X11) {
            x11Display = info.info.x11.display;
            x11Window = info.info.x11.window;
        }
        installCacheWatch();
        watchScreenChanges();
        refreshDisplayCache();
        noteWindowManagerState();
        windowManagerChange = -1;
    }
}

bool ApplicationWindow::setupOwnWindow(const std::string &title, Listener *newListener) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, "SDL video could not start: %s\n", SDL_GetError());
        return false;
    }
    SDL_Rect bounds = {0, 0, 1280, 720};
    SDL_GetDisplayBounds(0, &bounds);
    const int x = bounds.x + (bounds.w - 1280) / 2;
    const int y = bounds.y + (bounds.h - 720) / 2;
    SDL_Window *window = SDL_CreateWindow(title.c_str(), x, y, 1280, 720,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
    if (window == nullptr) {
        fprintf(stderr, "Unable to create the window: %s\n", SDL_GetError());
        return false;
    }
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    rhi::RenderWindow handle;
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        handle.display = info.info.x11.display;
        handle.window = info.info.x11.window;
    }
    sdlWindow = window;
    ownsWindow = true;
    eventThread = std::this_thread::get_id();
    setupForWindow(handle, newListener);
    return true;
}

void ApplicationWindow::installCacheWatch() {
    if (!eventWatchInstalled) {
        SDL_AddEventWatch(&ApplicationWindow::cacheWatch, this);
        eventWatchInstalled = true;
        std::lock_guard lock(pumpedMutex);
        pumpedWindow = this;
    }
}

void ApplicationWindow::applyPendingRequests(int wanted) {
    std::lock_guard lock(pumpedMutex);
    ApplicationWindow *self = pumpedWindow;
    if (self == nullptr) {
        return;
    }
    self->eventThread = std::this_thread::get_id();
    self->settingsHoldMode = self->settingsHoldMode || wanted >= 0;
    const int pending = self->takeRequest();
    const int change = std::exchange(self->windowManagerChange, -1);
    // The window manager's own change is what the window is; the settings
    // then follow it.
    if (change >= 0) {
        self->followWindowManager(change != 0);
    } else if (wanted >= 0) {
        self->applyFullScreen(wanted != 0);
    } else if (pending >= 0) {
        self->applyFullScreen(pending != 0);
    }
    self->keepOnMonitors();
}

int ApplicationWindow::takeRequest() {
    const int pending = pendingFullScreen.exchange(-1);
    // Made from an older look at the settings than the pump's own.
    return settingsHoldMode ? -1 : pending;
}

void ApplicationWindow::watchScreenChanges() {
    auto *display = static_cast<Display *>(x11Display);
    if (screenEvents != nullptr || display == nullptr) {
        return;
    }
    // A connection of our own: SDL reads every event on its own and drops
    // the ones it doesn't know.
    Display *events = XOpenDisplay(DisplayString(display));
    int error = 0;
    if (events == nullptr) {
        return;
    }
    if (!XRRQueryExtension(events, &screenChangeEvent, &error)) {
        XCloseDisplay(events);
        return;
    }
    XRRSelectInput(events, DefaultRootWindow(events), RRScreenChangeNotifyMask);
    XFlush(events);
    screenEvents = events;
}

bool ApplicationWindow::screenChanged() {
    auto *events = static_cast<Display *>(screenEvents);
    bool changed = false;
    while (events != nullptr && XPending(events) > 0) {
        XEvent event;
        XNextEvent(events, &event);
        XRRUpdateConfiguration(&event);
        changed = changed || event.type == screenChangeEvent + RRScreenChangeNotify;
    }
    return changed;
}

void ApplicationWindow::keepOnMonitors() {
    auto *display = static_cast<Display *>(x11Display);
    // Read once, then again each time the server says the screen changed.
    if (display == nullptr || (monitorsRead && !screenChanged())) {
        return;
    }
    monitorsRead = true;
    const std::vector<Rect> monitors = monitorsOf(display);
    if (monitors.empty() || monitors == knownMonitors) {
        return;
    }
    const bool first = knownMonitors.empty();
    knownMonitors = monitors;
    // A window manager fits its windows to the monitors itself.
    if (first || windowManagerRuns()) {
        return;
    }
    Rect place;
    if (!serverPlaceOf(display, x11Window, place)) {
        return;
    }
    const Rect monitor = monitorOf(monitors, place);
    if (fullScreen) {
        lastWindowRect = inside(lastWindowRect, monitorOf(monitors, lastWindowRect));
        if (place != monitor) {
            moveResize(display, x11Window, monitor);
        }
    } else if (const Rect fitted = inside(place, monitor); fitted != place) {
        moveResize(display, x11Window, fitted);
    }
}

int ApplicationWindow::takeFollowedMode() { return followedMode.exchange(-1); }

void ApplicationWindow::noteWindowManagerState() {
    if (x11Display == nullptr) {
        return;
    }
    auto *display = static_cast<Display *>(x11Display);
    const Atom fullScreenState = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    const Atom vertical = XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False);
    const Atom horizontal = XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
    bool on = false, tall = false, wide = false;
    for (const Atom atom : atomsOf(display, Window(x11Window), "_NET_WM_STATE")) {
        on = on || atom == fullScreenState;
        tall = tall || atom == vertical;
        wide = wide || atom == horizontal;
    }
    // SDL drops its maximised flag when the window manager's full screen
    // comes, so the state before it is kept here.
    if (!on) {
        windowManagerMaximized = tall && wide;
    }
    if (on == windowManagerFullScreen) {
        return;
    }
    windowManagerFullScreen = on;
    // Our own request shows there a little later; states on the way to it
    // are not the window manager's choice.
    if (awaitingWindowManager) {
        awaitingWindowManager = on != fullScreen;
        return;
    }
    windowManagerChange = on != fullScreen ? int(on) : -1;
}

void ApplicationWindow::followWindowManager(bool on) {
    if (on == fullScreen) {
        return;
    }
    // SDL keeps its own idea of the mode and would take the next request
    // for the mode it thinks the window is in as done already.
    if (on) {
        lastMaximizedState = windowManagerMaximized;
    }
    SDL_SetWindowFullscreen(sdlWindow, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    // SDL, leaving, takes the maximised state it lost for none and asks
    // the window manager to drop it.
    if (!on && lastMaximizedState) {
        SDL_MaximizeWindow(sdlWindow);
    }
    fullScreen = on;
    followedMode = on ? 1 : 0;
}

bool ApplicationWindow::windowManagerRuns() {
    auto *display = static_cast<Display *>(x11Display);
    if (display == nullptr) {
        return false;
    }
    const std::vector<Atom> check = atomsOf(display, DefaultRootWindow(display), "_NET_SUPPORTING_WM_CHECK");
    if (check.empty()) {
        return false;
    }
    // A window manager that ended leaves the root's property naming a
    // window that is gone; a running one's window names itself.
    std::vector<Atom> own;
    const bool gone = failsOnServer(display, [&] { own = atomsOf(display, Window(check[0]), "_NET_SUPPORTING_WM_CHECK"); });
    // The root naming itself is no window manager's check window.
    return !gone && !own.empty() && own[0] == check[0] && Window(check[0]) != DefaultRootWindow(display);
}

bool ApplicationWindow::monitorWithoutWindowManager(const Rect &place, Rect &monitor) {
    std::lock_guard lock(pumpedMutex);
    ApplicationWindow *self = pumpedWindow;
    if (self == nullptr || self->x11Display == nullptr || self->windowManagerRuns()) {
        return false;
    }
    // Read afresh: monitors set by RandR 1.5 alone (xrandr --setmonitor)
    // come with no screen-change event.
    const std::vector<Rect> monitors = monitorsOf(static_cast<Display *>(self->x11Display));
    if (monitors.empty()) {
        return false;
    }
    monitor = monitorOf(monitors, place);
    return true;
}

void ApplicationWindow::refreshDisplayCache() {
    DisplayCache fresh;
    int x = 0, y = 0;
    SDL_GetWindowPosition(sdlWindow, &x, &y);
    fresh.x = x;
    fresh.y = y;
    const int display = SDL_GetWindowDisplayIndex(sdlWindow);
    if (display >= 0) {
        fresh.displayKnown = true;
        SDL_DisplayMode mode;
        if (SDL_GetCurrentDisplayMode(display, &mode) == 0) {
            fresh.modeKnown = true;
            fresh.modeRate = mode.refresh_rate > 0 ? static_cast<uint32_t>(mode.refresh_rate) : 0;
        }
    }
    std::lock_guard lock(cacheMutex);
    cache = fresh;
}

ApplicationWindow::DisplayCache ApplicationWindow::displayCache() {
    std::lock_guard lock(cacheMutex);
    return cache;
}

int ApplicationWindow::cacheWatch(void *userdata, SDL_Event *event) {
    auto *self = static_cast<ApplicationWindow *>(userdata);
    if (event->type != SDL_WINDOWEVENT && event->type != SDL_DISPLAYEVENT) {
        return 0;
    }
    // Window and display events come from the thread that pumps events.
    self->eventThread = std::this_thread::get_id();
    if (event->type == SDL_WINDOWEVENT && event->window.windowID != SDL_GetWindowID(self->sdlWindow)) {
        return 0;
    }
    self->refreshDisplayCache();
    if (event->type == SDL_WINDOWEVENT) {
        self->noteWindowManagerState();
    }
    const int pending = self->takeRequest();
    if (pending >= 0) {
        self->applyFullScreen(pending != 0);
    }
    return 0;
}

void ApplicationWindow::detectRefreshRate() {
    const DisplayCache known = displayCache();
    if (!known.displayKnown) {
        fprintf(stderr, "GetMonitorInfo failed.\n");
        return;
    }
    if (!known.modeKnown) {
        fprintf(stderr, "EnumDisplaySettings failed.\n");
        return;
    }
    // A mode that doesn't know its rate (Xvfb's) keeps the old one.
    if (known.modeRate == 0) {
        return;
    }
    refreshRate = roundRefreshRate(known.modeRate, known.interlaced);
}

bool ApplicationWindow::windowMoved() {
    const DisplayCache known = displayCache();
    if (known.x == lastX && known.y == lastY) {
        return false;
    }
    lastX = known.x;
    lastY = known.y;
    return true;
}

void ApplicationWindow::hookEvents() {
    SDL_EventFilter current = nullptr;
    void *currentUserdata = nullptr;
    if (!SDL_GetEventFilter(&current, &currentUserdata)) {
        current = nullptr;
        currentUserdata = nullptr;
    }
    if (current == &ApplicationWindow::sdlEventWatch) {
        return;
    }
    chainedFilter = current;
    chainedFilterUserdata = currentUserdata;
    // SDL drops the queued events as it sets a filter: they are taken out
    // first and queued again in their order (the previous filter has seen
    // them already).
    std::vector<SDL_Event> queued;
    SDL_Event batch[64];
    for (int n; (n = SDL_PeepEvents(batch, 64, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT)) > 0;) {
        queued.insert(queued.end(), batch, batch + n);
    }
    SDL_SetEventFilter(&ApplicationWindow::sdlEventWatch, nullptr);
    if (!queued.empty()) {
        SDL_PeepEvents(queued.data(), int(queued.size()), SDL_ADDEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
}

void ApplicationWindow::installSdlEventFilter() {
    if (listener == nullptr || !listener->usesWindowMessageFilter() || sdlEventFilterInstalled || sdlWindow == nullptr) {
        return;
    }
    // Set already when the thread that pumps events is another; a window
    // of our own is pumped here.
    hookEvents();
    filteredWindow.store(this);
    sdlEventFilterInstalled = true;
    // What was queued before is the listener's too: it takes its events out
    // where they are, and the others keep their places. (One pushed as the
    // listener came is shown to it twice; before the first frame it takes
    // only the hotkeys' presses, and those it took at the push.)
    SDL_FilterEvents(&ApplicationWindow::queuedEventFilter, this);
}

int ApplicationWindow::queuedEventFilter(void *userdata, SDL_Event *event) {
    auto *self = static_cast<ApplicationWindow *>(userdata);
    return self->listener != nullptr && self->listener->sdlEventFilter(event) ? 0 : 1;
}

int ApplicationWindow::sdlEventWatch(void *, SDL_Event *event) {
    if (filteredWindow.load() != nullptr) {
        filterCalls.fetch_add(1);
        ApplicationWindow *self = filteredWindow.load();
        const bool taken = self != nullptr && self->listener != nullptr && self->listener->sdlEventFilter(event);
        if (filterCalls.fetch_sub(1) == 1) {
            filterCalls.notify_all();
        }
        if (taken) {
            return 0;
        }
    }
    return chainedFilter != nullptr ? chainedFilter(chainedFilterUserdata, event) : 1;
}

void ApplicationWindow::setFullScreen(bool on) {
    if (sdlWindow == nullptr) {
        return;
    }
    if (std::this_thread::get_id() == eventThread) {
        applyFullScreen(on);
    } else {
        // Applied by the event thread at its next pump.
        pendingFullScreen = on ? 1 : 0;
    }
}

void ApplicationWindow::applyFullScreen(bool on) {
    if (on == fullScreen) {
        return;
    }
    // Without a window manager nobody fits the window to its monitor, nor
    // gives it its place back: SDL only marks it full screen.
    const bool managed = windowManagerRuns();
    auto *display = static_cast<Display *>(x11Display);
    if (on) {
        lastMaximizedState =
            managed ? windowManagerMaximized : (SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_MAXIMIZED) != 0;
        SDL_GetWindowPosition(sdlWindow, &lastWindowRect.x, &lastWindowRect.y);
        SDL_GetWindowSize(sdlWindow, &lastWindowRect.width, &lastWindowRect.height);
        SDL_SetWindowFullscreen(sdlWindow, SDL_WINDOW_FULLSCREEN_DESKTOP);
        if (!managed && display != nullptr) {
            const std::vector<Rect> monitors = monitorsOf(display);
            SDL_Rect bounds;
            if (!monitors.empty()) {
                placeWindow(display, sdlWindow, x11Window, monitorOf(monitors, lastWindowRect));
            } else if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(sdlWindow), &bounds) == 0) {
                placeWindow(display, sdlWindow, x11Window, {bounds.x, bounds.y, bounds.w, bounds.h});
            }
        }
    } else {
        SDL_SetWindowFullscreen(sdlWindow, 0);
        if (lastMaximizedState) {
            SDL_MaximizeWindow(sdlWindow);
        } else {
            SDL_RestoreWindow(sdlWindow);
            if (!managed && display != nullptr && lastWindowRect.width > 0 && lastWindowRect.height > 0) {
                placeWindow(display, sdlWindow, x11Window, lastWindowRect);
            }
        }
    }
    fullScreen = on;
    awaitingWindowManager = managed && windowManagerFullScreen != on;
}

void ApplicationWindow::unhook() {
    if (sdlEventFilterInstalled) {
        // The filter stays; it asks nobody once the calls under way end.
        ApplicationWindow *self = this;
        filteredWindow.compare_exchange_strong(self, nullptr);
        for (int calls; (calls = filterCalls.load()) != 0;) {
            filterCalls.wait(calls);
        }
        sdlEventFilterInstalled = false;
    }
    if (eventWatchInstalled) {
        {
            std::lock_guard lock(pumpedMutex);
            if (pumpedWindow == this) {
                pumpedWindow = nullptr;
            }
        }
        SDL_DelEventWatch(&ApplicationWindow::cacheWatch, this);
        eventWatchInstalled = false;
    }
    if (screenEvents != nullptr) {
        XCloseDisplay(static_cast<Display *>(screenEvents));
        screenEvents = nullptr;
    }
}

}  // namespace DLR
