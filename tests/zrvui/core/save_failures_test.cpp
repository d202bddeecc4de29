// The line of the "Settings not saved" notice: the file's name comes first
// and no run without a space is longer than the prompt's line, so that the
// name shows and the folder breaks where the prompt needs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/utf8.h"
#include "zrvui/save_failures.h"

namespace {

// The longest run of characters (UTF-8 code points) between spaces and
// line breaks.
size_t longest_run(const std::string& text) {
    size_t longest = 0, run = 0;
    for (char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0) == 0x80) continue;
        run = c == ' ' || c == '\n' ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    return longest;
}

// Whether the text is whole UTF-8 (the strict decoding takes all of it).
bool valid_utf8(const std::string& text) {
    std::u16string decoded;
    return platform::utf8_to_utf16(text, decoded);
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

// A folder name of two-, three- and four-byte characters, led by 0 to 3
// plain ones so that a break after a count of bytes would fall on every
// byte of a character: each line is whole UTF-8, no run is longer than a
// line's characters, and the lines joined give the text back.
TEST(SaveFailureLine, BreaksBetweenCharactersAndCountsThemAsOne) {
    const std::string why = "can't write it (Read-only file system)";
    for (const std::string& character : {std::string("é"), std::string("フ"), std::string("😀")}) {
        for (size_t lead = 0; lead < character.size(); ++lead) {
            std::string name = std::string(lead, 'a');
            for (int i = 0; i < 90; ++i) name += character;
            const std::string folder = "/home/" + name + "/.local/share/SteelFistPC";
            SCOPED_TRACE(character + " after " + std::to_string(lead));
            const std::string line = zrvui::save_failure_line(folder + "/general.json", why);
            size_t begin = 0, lines = 0;
            while (begin <= line.size()) {
                const size_t end = std::min(line.find('\n', begin), line.size());
                EXPECT_TRUE(valid_utf8(line.substr(begin, end - begin))) << line.substr(begin, end - begin);
                ++lines;
                begin = end + 1;
            }
            EXPECT_LE(longest_run(line), zrvui::kNoticeLineChars + 1) << line;
            // After "/home/", within the name and after "share/": the name
            // breaks once, as its characters and not its bytes would.
            EXPECT_EQ(lines, 4u) << line;
            std::string whole = line;
            whole.erase(std::remove(whole.begin(), whole.end(), '\n'), whole.end());
            EXPECT_EQ(whole, "Couldn't save general.json in " + folder + ": " + why + ".");
        }
    }
}

}  // namespace
