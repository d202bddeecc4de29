// The online dialogs start GTK under a user's German locale on an X server of
// the test's own; the program stays in the C locale, so numbers keep their
// '.'. A program of its own: GTK starts once per process.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "host/online_dialogs.h"
#include "x_server.h"
#include "zrv/config/config.h"

namespace {
namespace fs = std::filesystem;

TEST(OnlineDialogsLocale, StartingTheDialogsKeepsTheCLocale) {
    const std::string localedef = rhi_test::findProgram("localedef");
    const std::string xvfb = rhi_test::findProgram("Xvfb");
    if (localedef.empty() || xvfb.empty()) {
        GTEST_SKIP() << "needs localedef (package locales) to build de_DE.UTF-8 and Xvfb for GTK";
    }
    const fs::path folder = fs::temp_directory_path() / ("zrv_dialog_locale_" + std::to_string(getpid()));
    fs::create_directories(folder);
    ASSERT_EQ(rhi_test::run({localedef, "-i", "de_DE", "-f", "UTF-8", (folder / "de_DE.UTF-8").string()}), 0)
        << "localedef could not build de_DE.UTF-8";
    rhi_test::XServer server;
    std::string error;
    ASSERT_TRUE(server.start(xvfb, error)) << error;
    setenv("DISPLAY", server.display.c_str(), 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    setenv("GSETTINGS_BACKEND", "memory", 1);
    setenv("LOCPATH", folder.c_str(), 1);
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    // The locale is there, so a start that took it would show.
    locale_t german = newlocale(LC_ALL_MASK, "de_DE.UTF-8", locale_t(0));
    ASSERT_NE(german, locale_t(0));
    freelocale(german);

    ASSERT_NE(host::gtk_dialog_front_end(), nullptr);
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    char shown[16];
    std::snprintf(shown, sizeof(shown), "%.2f", 0.5);
    EXPECT_STREQ(shown, "0.50");  // a slider's value
    EXPECT_EQ(std::strtod("59.94", nullptr), 59.94);  // ZRV_FPS
    // A settings file written after them.
    zrv::config::Config store("Graphics", "graphics", false);
    store.set_folder_path(folder);
    store.add_number_option("scale", "Scale", "", 0.0, 4.0, 0.25, 2, false, 1.75);
    ASSERT_TRUE(store.save_config());
    std::ifstream in(folder / "graphics.json");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("\"scale\": 1.75"), std::string::npos) << text.str();
    fs::remove_all(folder);
}

}  // namespace
