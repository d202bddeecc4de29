// A context built like a menu: a list of buttons, a grid and a nested
// wrapping list, driven by SDL key and mouse events through the engine glue.
#include <SDL.h>
#include <gtest/gtest.h>

#include "ui_fixture.h"
#include "zrvui/sdl_glue.h"

using namespace zrvui;
using zrvtest::Recorder;

namespace {

// Keys and clicks enter as SDL events, not as direct engine calls, so the tests also cover the
// glue's mapping of keys, buttons and coordinates.
class ScenarioTest : public zrvtest::UiTest {
protected:
    void press(SDL_Keycode k) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        process_sdl_event(engine, e);
        e.type = SDL_KEYUP;
        process_sdl_event(engine, e);
    }
    void click_on(Element* target) {
        // Absolute positions come from layout, so it must be current before they are read.
        engine->Update();
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        // Three pixels in from the top left corner is enough to hit a button of 120 by 40.
        e.motion.x = int(target->get_absolute_left() + 3);
        e.motion.y = int(target->get_absolute_top() + 3);
        process_sdl_event(engine, e);
        SDL_Event b{};
        b.type = SDL_MOUSEBUTTONDOWN;
        b.button.button = SDL_BUTTON_LEFT;
        b.button.x = e.motion.x;
        b.button.y = e.motion.y;
        process_sdl_event(engine, b);
        b.type = SDL_MOUSEBUTTONUP;
        process_sdl_event(engine, b);
    }
    Recorder* button(Element* parent, const std::string& name) {
        Recorder* b = item(parent, name, 120, 40, events);
        // The two ids differ so that the queue shows which callback an entry belongs to, and the
        // order of these two lines is the order the test expects there.
        b->register_callback(id, 0x80100000u, 1);
        b->register_callback(id, 0x80200000u, 2);
        return b;
    }
    const uint32_t events = event_bit(EventType::Click) | event_bit(EventType::Focus) | event_bit(EventType::MenuAction);
};

TEST_F(ScenarioTest, KeysAndClicksMoveFocusAndRunEveryCallbackInOrder) {
    Recorder* list = box(root, "list");
    list->set_as_navigation_container(NavigationType::Vertical);
    Recorder* start = button(list, "start");
    button(list, "options");
    Recorder* grid = box(root, "grid");
    grid->set_as_navigation_container(NavigationType::VerticalGrid);
    for (int r = 0; r < 2; ++r) {
        Recorder* line = row(grid, "row" + std::to_string(r), NavigationType::HorizontalGrid);
        // The first digit is the row and the second the column, so g12 is the last button of the
        // second row.
        for (int c = 0; c < 3; ++c) button(line, "g" + std::to_string(r) + std::to_string(c));
    }
    Recorder* nested = box(root, "nested");
    nested->set_as_navigation_container(NavigationType::Vertical);
    // Only this list wraps, which is why Down at n1 can come back to n0.
    nested->set_nav_wrapping(true);
    button(nested, "n0");
    Recorder* n1 = button(nested, "n1");
    id.set_autofocus_element(start);
    show();
    id.process_updates();
    // Showing the page and its autofocus may already have produced events. The queue and the log
    // are emptied together, because the end of the test matches them entry by entry.
    drain_callbacks();
    log.entries.clear();

    click_on(start);
    EXPECT_EQ(focused(), "start");
    std::vector<std::string> path;
    // From start, Down reaches options, and the next Down leaves the list for g00. Right twice
    // gives g02, Down keeps the column at g12 and Left gives g11. Down then leaves the grid for n0
    // and goes on to n1, where the next Down wraps to n0 and Up wraps back to n1.
    for (SDL_Keycode k : {SDLK_DOWN, SDLK_DOWN, SDLK_RIGHT, SDLK_RIGHT, SDLK_DOWN, SDLK_LEFT, SDLK_DOWN, SDLK_DOWN,
                          SDLK_DOWN, SDLK_UP}) {
        press(k);
        path.push_back(focused());
    }
    EXPECT_EQ(path, (std::vector<std::string>{"options", "g00", "g01", "g02", "g12", "g11", "n0", "n1", "n0", "n1"}));
    press(SDLK_RETURN);
    click_on(n1);

    // The widgets heard, in order: the click's focus and the click, each
    // focus change along the path (gain before loss is the engine's order),
    // the Accept and the last click.
    std::vector<std::pair<std::string, EventType>> heard;
    for (const auto& e : log.entries) heard.push_back({e.element, e.event.type});
    // This has to stop the test, since front() and back() are undefined on an empty vector.
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.front(), std::make_pair(std::string("start"), EventType::Focus));
    EXPECT_EQ(heard.back(), std::make_pair(std::string("n1"), EventType::Click));
    auto accept = std::find_if(log.entries.begin(), log.entries.end(),
                               [](const auto& e) { return e.event.type == EventType::MenuAction; });
    // A missing Accept ends the test here, before the end iterator is dereferenced.
    ASSERT_NE(accept, log.entries.end());
    EXPECT_EQ(accept->element, "n1");
    EXPECT_EQ(std::get<EventMenuAction>(accept->event.variant).action, MenuAction::Accept);

    // Every delivered event was queued for both callbacks, first registered
    // first, in the order the widgets heard them.
    auto queued = drain_callbacks();
    // The loop below relies on this size: event i sits at 2i and 2i + 1, so the third event (i =
    // 2) takes entries 4 and 5.
    ASSERT_EQ(queued.size(), 2 * log.entries.size());
    for (size_t i = 0; i < log.entries.size(); ++i) {
        for (size_t k = 0; k < 2; ++k) {
            const QueuedCallback& q = queued[2 * i + k];
            EXPECT_EQ(q.event.type, log.entries[i].event.type) << i;
            EXPECT_EQ(q.callback.callback, k == 0 ? 0x80100000u : 0x80200000u);
            // The queue holds a resource id, not a pointer, so the widget is looked up again
            // before its name is compared.
            EXPECT_EQ(dynamic_cast<Recorder*>(find_resource(q.resource))->name, log.entries[i].element);
        }
    }
    id.process_updates();
    EXPECT_EQ(id.get_last_focused_element(), n1);
}

}  // namespace
