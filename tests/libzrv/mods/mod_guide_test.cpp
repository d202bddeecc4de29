// The mod author's guide (docs/mods.md) stays true: its data-only mod is
// built from the guide's own manifest and zip command, and opens, keeps its
// settings and loads through the real mod loading.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../fixtures/guest_memory_fixture.h"
#include "zip_fixture.h"
#include "zrv/guest_call.h"
#include "zrv/mods/exports.h"
#include "zrv/mods/mod_context.h"
#include "zrv/mods/mods.h"
#include "zrv/overlays.h"
#include "zrv/runtime.h"

namespace zrv::mods {
namespace {
namespace fs = std::filesystem;

struct Block {
    std::string info, text;
    bool closed = false;
};

struct Section {
    std::string heading;
    std::vector<Block> blocks;
};

// The number of backticks a fence line opens with (at most three spaces
// before them), 0 for a line that is no fence.
size_t fence_length(const std::string& line) {
    const size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos || start > 3) return 0;
    const size_t end = line.find_first_not_of('`', start);
    const size_t n = (end == std::string::npos ? line.size() : end) - start;
    return n >= 3 ? n : 0;
}

// The guide's "## " sections and their fenced blocks, read as a Markdown
// reader does: a fence closes only on a line of at least as many backticks
// and nothing else, and a block left open runs to the end of the file.
std::vector<Section> guide_sections() {
    std::ifstream in(ZRV_MOD_GUIDE);
    std::vector<Section> sections{{}};
    size_t open = 0;
    for (std::string line; std::getline(in, line);) {
        const size_t fence = fence_length(line);
        if (open != 0) {
            Block& block = sections.back().blocks.back();
            if (fence >= open && line.find_first_not_of(" \t", line.find('`') + fence) == std::string::npos) {
                block.closed = true;
                open = 0;
            } else {
                block.text += line + "\n";
            }
        } else if (fence != 0) {
            open = fence;
            sections.back().blocks.push_back({line.substr(line.find('`') + fence), {}});
        } else if (line.rfind("## ", 0) == 0) {
            sections.push_back({line, {}});
        }
    }
    return sections;
}

// The fenced blocks of the guide's section that starts with the heading.
std::vector<Block> section_blocks(const std::string& heading) {
    for (const Section& section : guide_sections()) {
        if (section.heading == heading) return section.blocks;
    }
    return {};
}

// The package and its entries as the block's zip command names them.
void zip_command(const std::string& commands, std::string& package, std::vector<std::string>& entries) {
    std::istringstream words(commands.substr(commands.find("zip ") + 4));
    for (std::string word; words >> word && word != "&&";) {
        if (package.empty()) {
            package = fs::path(word).filename().string();
        } else {
            entries.push_back(word);
        }
    }
}

class ModGuide : public test::PackageFolder {};

TEST_F(ModGuide, TheDataOnlyModOpensKeepsItsSettingsAndLoads) {
    const std::vector<Block> blocks = section_blocks("## A data-only mod");
    ASSERT_EQ(blocks.size(), 2u);
    ASSERT_EQ(blocks[0].info, "json");
    ASSERT_EQ(blocks[1].info, "sh");
    std::string package;
    std::vector<std::string> entries;
    zip_command(blocks[1].text, package, entries);
    ASSERT_EQ(entries, std::vector<std::string>{"mod.json"});
    ASSERT_EQ(fs::path(package).extension(), ".zrm");
    fs::create_directories(dir_ / "mods");
    write_zip(dir_ / "mods" / package, {{"mod.json", blocks[0].text}});

    Version version;
    ASSERT_TRUE(Version::from_string(ZRV_PROJECT_VERSION, version));
    set_project_version(version);
    ModContext context;
    context.register_game("zrv");
    context.set_mods_config_path(dir_ / "mods.json");
    context.set_mod_config_directory(dir_ / "mod_config");
    testing::internal::CaptureStdout();
    const std::vector<ModOpenErrorDetails> failures = context.scan_mod_folder(dir_ / "mods");
    context.load_mods_config();
    const std::string opening = testing::internal::GetCapturedStdout();
    EXPECT_EQ(opening, "Opening mod " + fs::path(package).stem().string() + "\n");
    ASSERT_TRUE(failures.empty()) << error_to_string(failures.front().error) << " (" << failures.front().error_param
                                  << ")";
    const std::vector<ModDetails> details = context.get_all_mod_details("zrv");
    ASSERT_EQ(details.size(), 1u);
    const std::string id = details[0].mod_id;
    EXPECT_EQ(id, "arena_tweaks");
    EXPECT_TRUE(context.is_mod_enabled(id));

    // The settings as the guide's schema gives them.
    config::Config* store = context.get_mod_config(id);
    ASSERT_NE(store, nullptr);
    const config::Config& settings = *store;
    EXPECT_EQ(settings.get_file_name(), id + ".json");
    EXPECT_EQ(settings.get_option_value("lighting"), config::ConfigValue(uint32_t(1)));
    EXPECT_EQ(settings.get_option_value("crowd"), config::ConfigValue(50.0));
    EXPECT_EQ(settings.get_option_value("crowd_cheers"), config::ConfigValue(true));
    EXPECT_EQ(settings.get_option_value("banner"), config::ConfigValue(std::string("Fight!")));
    const config::ConfigSchema schema = context.get_mod_config_schema(id);
    ASSERT_EQ(schema.options.size(), 4u);
    EXPECT_FALSE(settings.is_option_hidden(schema.options_by_id.at("crowd_cheers")));
    store->set_option_value("lighting", config::ConfigValue(uint32_t(2)));
    EXPECT_TRUE(store->is_option_hidden(schema.options_by_id.at("crowd_cheers")));

    zrv::test::GuestMemory memory;
    GameEntry game;
    game.mod_game_id = "zrv";
    uint32_t used = 1;
    testing::internal::CaptureStdout();
    const std::vector<ModLoadErrorDetails> load = context.load_mods(game, "", memory.rdram(), 0x81000000, used);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(load.empty()) << error_to_string(load.front().error) << " (" << load.front().error_param << ")";
    EXPECT_EQ(used, 0u);
    EXPECT_NE(printed.find("Loading mod arena_tweaks\n"), std::string::npos) << printed;
    context.unload_mods();
}

// The export table's row for zrv_get_config_u32 gives an Enum's number for
// the guide's own "lighting" at its default and at a stored choice; the
// program's export gives the same numbers.
TEST_F(ModGuide, TheConfigU32RowGivesWhatTheProgramGives) {
    std::ifstream in(ZRV_MOD_GUIDE);
    std::string row;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("| `zrv_get_config_u32` |", 0) == 0) row = line;
    }
    ASSERT_NE(row.find("an Enum as its choice's index"), std::string::npos) << row;
    const std::regex example(R"re((\d+) at (its default|a stored) "([^"]+)")re");
    const std::vector<Block> blocks = section_blocks("## A data-only mod");
    ASSERT_FALSE(blocks.empty());
    fs::create_directories(dir_ / "mods");
    write_zip(dir_ / "mods" / "arena_tweaks.zrm", {{"mod.json", blocks[0].text}});
    register_config_exports();
    zrv::test::GuestMemory memory;
    const uint32_t option_id = 0x80000200;
    const std::string name = "lighting";
    for (size_t i = 0; i <= name.size(); ++i) {
        mem_bu(memory.rdram(), int64_t(int32_t(option_id + i))) = i < name.size() ? name[i] : 0;
    }
    int examples = 0;
    for (auto it = std::sregex_iterator(row.begin(), row.end(), example); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        ++examples;
        fs::remove_all(dir_ / "mod_config");
        if (m[2] == "a stored") {
            fs::create_directories(dir_ / "mod_config");
            std::ofstream(dir_ / "mod_config" / "arena_tweaks.json")
                << R"({"mod_id": "arena_tweaks", "storage": {"lighting": ")" << m[3] << R"("}})";
        }
        zrv_context ctx{};
        {
            std::lock_guard lock(mod_context_mutex());
            ModContext& context = mod_context();
            context.register_game("zrv");
            context.set_mods_config_path(dir_ / "mods.json");
            context.set_mod_config_directory(dir_ / "mod_config");
            testing::internal::CaptureStdout();
            const std::vector<ModOpenErrorDetails> failures = context.scan_mod_folder(dir_ / "mods");
            testing::internal::GetCapturedStdout();
            ASSERT_TRUE(failures.empty()) << error_to_string(failures.front().error);
        }
        ctx.r4 = int64_t(int32_t(option_id));
        overlays::get_ext_base_export("zrv_get_config_u32")(memory.rdram(), &ctx, 0);
        EXPECT_EQ(ctx.r2, uint64_t(std::stoul(m[1]))) << m[0] << " in " << row;
        std::lock_guard lock(mod_context_mutex());
        mod_context().clear_mods();
        mod_context().set_mods_config_path({});
    }
    EXPECT_EQ(examples, 2) << row;
}

// The settings table's row for `default` quotes the refusal of an Enum
// default that names no choice as the console gives it, and a stored value
// that names none reads as the default's index.
TEST_F(ModGuide, TheDefaultRowSaysWhatTheProgramDoesWithAnEnumValueThatNamesNoChoice) {
    std::ifstream in(ZRV_MOD_GUIDE);
    std::string row;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("| `default` |", 0) == 0) row = line;
    }
    std::smatch quoted;
    ASSERT_TRUE(std::regex_search(row, quoted, std::regex(R"re(refuses the mod \(`([^`]+)`\))re"))) << row;
    const std::vector<Block> blocks = section_blocks("## A data-only mod");
    ASSERT_FALSE(blocks.empty());
    const std::string manifest = blocks[0].text;
    const size_t dusk = manifest.find(R"("default": "dusk")");
    ASSERT_NE(dusk, std::string::npos);
    fs::create_directories(dir_ / "mods");
    const fs::path package = dir_ / "mods" / "arena_tweaks.zrm";
    {
        write_zip(package, {{"mod.json", std::string(manifest).replace(dusk + 12, 4, "Noon")}});
        ModContext context;
        context.register_game("zrv");
        testing::internal::CaptureStdout();
        const std::vector<ModOpenErrorDetails> failures = context.scan_mod_folder(dir_ / "mods");
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(error_to_string(failures[0].error) + " (" + failures[0].error_param + ")", quoted[1].str());
        EXPECT_TRUE(context.get_all_mod_details("zrv").empty());
    }
    write_zip(package, {{"mod.json", manifest}});
    fs::create_directories(dir_ / "mod_config");
    for (const char* stored : {R"("Noon")", "2"}) {
        SCOPED_TRACE(stored);
        std::ofstream(dir_ / "mod_config" / "arena_tweaks.json")
            << R"({"mod_id": "arena_tweaks", "storage": {"lighting": )" << stored << "}}";
        ModContext context;
        context.register_game("zrv");
        context.set_mods_config_path(dir_ / "mods.json");
        context.set_mod_config_directory(dir_ / "mod_config");
        testing::internal::CaptureStdout();
        const bool scanned = context.scan_mod_folder(dir_ / "mods").empty();
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(scanned);
        ASSERT_NE(context.get_mod_config("arena_tweaks"), nullptr);
        // "dusk", the second choice.
        EXPECT_EQ(context.get_mod_config("arena_tweaks")->get_option_value("lighting"), config::ConfigValue(uint32_t(1)));
    }
}

// Every block closes, so that every section after it is read as text, the
// last one among them.
TEST_F(ModGuide, EveryBlockClosesAndEverySectionIsText) {
    const std::vector<Section> sections = guide_sections();
    std::vector<std::string> headings;
    for (const Section& section : sections) {
        headings.push_back(section.heading);
        for (const Block& block : section.blocks) {
            EXPECT_TRUE(block.closed) << section.heading << ": the block that starts\n" << block.text.substr(0, 200);
        }
    }
    for (const char* heading : {"## A native mod", "## When a mod fails"}) {
        EXPECT_TRUE(std::find(headings.begin(), headings.end(), heading) != headings.end())
            << heading << " is not read as a heading";
    }
}

// The native mod's command that writes its mod_binary.bin gives the eight
// bytes the guide names (jr $ra, nop), run as a shell runs it.
TEST_F(ModGuide, TheNativeModsBinaryIsItsEightBytes) {
    std::string command;
    for (const Block& block : section_blocks("## A native mod")) {
        std::istringstream lines(block.text);
        for (std::string line; std::getline(lines, line);) {
            if (line.find("> mod_binary.bin") != std::string::npos) command = line;
        }
    }
    ASSERT_FALSE(command.empty()) << "no command of the native mod writes mod_binary.bin";
    ASSERT_EQ(std::system(("cd '" + dir_.string() + "' && " + command).c_str()), 0) << command;
    std::ifstream in(dir_ / "mod_binary.bin", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(bytes, std::string("\x03\xE0\x00\x08\x00\x00\x00\x00", 8)) << command;
}

// The program version that the guide states for "minimum_zrv_version".
TEST_F(ModGuide, ItsVersionIsTheProgramsOwn) {
    std::ifstream in(ZRV_MOD_GUIDE);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    EXPECT_NE(text.find(std::string("(this program is ") + ZRV_PROJECT_VERSION + ")"), std::string::npos);
}

}  // namespace
}  // namespace zrv::mods
