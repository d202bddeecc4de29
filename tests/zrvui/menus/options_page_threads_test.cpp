// A settings store changed by another thread while the UI thread shows its
// options page: values queued from code and an Enum choice's availability
// toggled, all of it reaching the rows.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ui_fixture.h"
#include "zrv/config/config.h"
#include "zrvui/menus/config_page_options_menu.h"
#include "zrvui/radio.h"
#include "zrvui/slider.h"

using namespace zrvui;
using zrv::config::Config;
using zrv::config::ConfigValue;

namespace {

class OptionsPageThreads : public zrvtest::UiTest {};

TEST_F(OptionsPageThreads, AnotherThreadsChangesAllReachThePage) {
    Config store("Graphics", "graphics", false);
    store.add_number_option("level", "Level", "", 0, 100000, 1, 0, false, 0);
    store.add_enum_option("mode", "Mode", "", {{0, "w", "Windowed"}, {4, "f", "Fullscreen"}}, 0);
    int heard = 0;
    store.set_option_change_callback("level", [&](ConfigValue, ConfigValue, zrv::config::OptionChangeContext) {
        ++heard;
    });
    auto* page = id.create_element<ConfigPageOptionsMenu>(root, &store, true);
    auto* level = static_cast<ConfigOptionNumber*>(page->find_option_element("level"));
    auto* mode = static_cast<ConfigOptionEnum*>(page->find_option_element("mode"));
    show();

    constexpr int changes = 2000;
    std::atomic<bool> done{false}, polling{false};
    std::thread other([&] {
        // The changes start once the page is being updated, so that they
        // meet its updates however the threads are scheduled.
        while (!polling) std::this_thread::yield();
        for (int i = 1; i <= changes; i++) {
            store.set_option_value_and_refresh("level", double(i));
            store.set_enum_option_value_disabled("mode", 4, i % 2 == 1);
        }
        done = true;
    });
    int updates = 0;
    while (!done) {
        id.process_updates();
        engine->Update();
        ++updates;
        polling = true;
    }
    other.join();
    id.process_updates();
    engine->Update();

    EXPECT_EQ(heard, changes);
    EXPECT_DOUBLE_EQ(level->slider->get_value(), double(changes));
    // The last toggle made Fullscreen available again.
    EXPECT_TRUE(mode->radio->get_options()[1]->is_enabled());
    EXPECT_TRUE(store.get_option_updates().empty());
    EXPECT_GT(updates, 0);
}

}  // namespace
