// The line of the "Settings not saved" notice: the file's name comes first
// and no run without a space is longer than the prompt's line, so that the
// name shows and the folder breaks where the prompt needs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "zrvui/save_failures.h"

namespace {

// The longest run of characters between spaces and line breaks.
size_t longest_run(const std::string& text) {
    size_t longest = 0, run = 0;
    for (char c : text) {
        run = c == ' ' || c == '\n' ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    return longest;
}

TEST(SaveFailureLine, NamesTheFileFirstAndBreaksItsFolderToFitALine) {
    const std::string why = "can't write it (Read-only file system)";
    const std::string deep = "/home/player/" + std::string(40, 'd') + "/" + std::string(70, 'e') + "/settings";
    struct Case {
        std::string folder, name;
        bool broken;
    };
    const Case cases[] = {
        {"/home/me/.local/share/SteelFistPC", "general.json", false},
        // A mod's settings file under an ordinary home folder: 79 characters.
        {"/home/someplayer/.local/share/SteelFistPC/mod_config", "steel_fist_extra_arts.json", false},
        {deep, "first_mod.json", true},
        {"/srv", std::string(90, 'n') + ".json", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder + "/" + c.name);
        const std::string line = zrvui::save_failure_line(c.folder + "/" + c.name, why);
        EXPECT_EQ(line.rfind("Couldn't save " + c.name.substr(0, 20), 0), 0u) << line;
        EXPECT_LE(longest_run(line), zrvui::kNoticeLineChars + 1) << line;
        EXPECT_EQ(line.find('\n') != std::string::npos, c.broken) << line;
        std::string whole = line;
        whole.erase(std::remove(whole.begin(), whole.end(), '\n'), whole.end());
        EXPECT_EQ(whole, "Couldn't save " + c.name + " in " + c.folder + ": " + why + ".");
    }
}

}  // namespace
