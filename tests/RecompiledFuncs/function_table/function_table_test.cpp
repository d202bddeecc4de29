// The program's function table: every section's list against the code
// sections, in address order without overlaps, the size-0 entries bound to
// the runtime's replacements, and the functions still bound to the
// not-translated trap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>

#include "game_memory.h"
#include "hooks/overlay_table.h"
#include "recompiled/funcs.h"
#include "recompiled/function_table.h"
#include "zrv/os_replacements.h"

namespace {

using recompiled::FunctionInfo;

// Infos of one section, in table order.
std::vector<FunctionInfo> infos_of(uint16_t section) {
    std::vector<FunctionInfo> out;
    for (const FunctionInfo& f : recompiled::function_infos()) {
        if (f.section == section) {
            out.push_back(f);
        }
    }
    return out;
}

TEST(FunctionTable, EverySectionListsItsFunctions) {
    const auto lists = recompiled::function_lists();
    const auto sections = hooks::overlays::code_sections();
    ASSERT_EQ(lists.size(), sections.size());
    for (uint16_t s = 0; s < lists.size(); ++s) {
        EXPECT_EQ(lists[s].size() + recompiled::unnamed_function_count(s), sections[s].num_funcs) << "section " << s;
    }
    // The main section: 3678 functions, 22 of them named nowhere yet.
    EXPECT_EQ(lists[0].size(), 3656u);
    EXPECT_EQ(recompiled::unnamed_function_count(0), 22u);
    EXPECT_EQ(recompiled::function_infos().size(), 3832u);
}

TEST(FunctionTable, EntriesAscendWithoutOverlapInsideTheirSection) {
    const auto lists = recompiled::function_lists();
    const auto sections = hooks::overlays::code_sections();
    for (uint16_t s = 0; s < lists.size(); ++s) {
        const std::vector<FunctionInfo> infos = infos_of(s);
        ASSERT_EQ(infos.size(), lists[s].size());
        uint32_t end = 0;  // of the last translated span
        for (size_t i = 0; i < infos.size(); ++i) {
            const zrv::overlays::FuncEntry& e = lists[s][i];
            EXPECT_EQ(e.offset, infos[i].address - sections[s].ram) << infos[i].name;
            EXPECT_EQ(e.rom_size, infos[i].size) << infos[i].name;
            EXPECT_NE(e.func, nullptr) << infos[i].name;
            if (i > 0) {
                EXPECT_GT(e.offset, lists[s][i - 1].offset) << infos[i].name;
            }
            EXPECT_GE(e.offset, end) << infos[i].name << " overlaps the function before it";
            if (e.rom_size != 0) {
                end = e.offset + e.rom_size;
            }
        }
        EXPECT_LE(end, sections[s].size) << "section " << s;
    }
}

TEST(FunctionTable, NamesFollowTheirAddresses) {
    const std::set<std::string> symbol_names = {"xprintf_text_082C", "alFxNew", "alResampleParam", "alEnvmixerPull"};
    for (const FunctionInfo& f : recompiled::function_infos()) {
        if (f.replaced || symbol_names.count(f.name) != 0) {
            continue;
        }
        char expect[32];
        if (f.section == 0) {
            std::snprintf(expect, sizeof expect, "func_%08X", f.address);
        } else {
            std::snprintf(expect, sizeof expect, "func_%08X_s%02u", f.address, f.section);
        }
        EXPECT_STREQ(f.name, expect);
    }
}

// Functions whose translation calls the host's hook points can't be hooked
// by mods (code recompiled from the ROM would lack those calls).
TEST(FunctionTable, FunctionsThatCallTheHostAreMarked) {
    const auto lists = recompiled::function_lists();
    const auto sections = hooks::overlays::code_sections();
    std::set<uint32_t> marked;
    for (uint16_t s = 0; s < lists.size(); ++s) {
        for (const zrv::overlays::FuncEntry& e : lists[s]) {
            if (e.calls_host) marked.insert(sections[s].ram + e.offset);
        }
    }
    EXPECT_EQ(marked.size(), 21u);
    // The cartridge copy, a process switch, the online input exchange, a busy wait.
    for (uint32_t address : {0x80082EE0u, 0x8005A758u, 0x80014450u, 0x80014A48u}) {
        EXPECT_EQ(marked.count(address), 1u) << std::hex << address;
    }
    EXPECT_EQ(marked.count(0x80001000u), 0u);
}

// Translated functions that the code-size rules pin: sizes given for the
// random routines, derived ones for the scheduler's neighbours.
TEST(FunctionTable, SizesAsGivenOrDerived) {
    struct Case {
        const char* name;
        uint32_t size;
        bool derived;
    };
    const Case cases[] = {
        {"func_8006E454", 0x3C, false}, {"func_8006E490", 0x4C, false}, {"func_8006E4DC", 0x30, false},
        {"func_8006E50C", 0x48, false}, {"func_8005A750", 8, true},     {"func_8000E7D4", 156, true},
    };
    for (const Case& c : cases) {
        auto it = std::find_if(recompiled::function_infos().begin(), recompiled::function_infos().end(),
                               [&](const FunctionInfo& f) { return std::string(f.name) == c.name; });
        ASSERT_NE(it, recompiled::function_infos().end()) << c.name;
        EXPECT_EQ(it->size, c.size) << c.name;
        EXPECT_EQ(it->size_derived, c.derived) << c.name;
    }
}

TEST(FunctionTable, SizeZeroEntriesAreTheRuntimesReplacements) {
    const auto lists = recompiled::function_lists();
    size_t replaced = 0;
    for (size_t i = 0; i < lists[0].size(); ++i) {
        const FunctionInfo& f = recompiled::function_infos()[i];
        if (!f.replaced) {
            continue;
        }
        ++replaced;
        EXPECT_GE(f.address, 0x80089840u) << f.name;
        EXPECT_EQ(f.size, 0u);
        for (const zrv::OsReplacement& r : zrv::os_replacements()) {
            if (r.guest_address == f.address) {
                EXPECT_EQ(lists[0][i].func, r.func) << f.name;
            }
        }
    }
    EXPECT_EQ(replaced, 51u);

    // Those the runtime does not serve yet stand on the trap; the list can
    // only shrink.
    const std::set<std::string> known_missing = {
        "osVirtualToPhysical_zrv", "osViSetMode_zrv", "osViSetSpecialFeatures_zrv", "osSetEventMesg_zrv",
        "osContInit_zrv", "osViSetEvent_zrv", "osViSwapBuffer_zrv", "osViGetCurrentFramebuffer_zrv",
        "osSpTaskStartGo_zrv", "osContStartReadData_zrv", "osContGetReadData_zrv", "osContStartQuery_zrv",
        "osContGetQuery_zrv", "osAiSetFrequency_zrv", "osAiSetNextBuffer_zrv", "osAiGetLength_zrv"};
    std::string missing;
    for (const char* name : recompiled::missing_replacements()) {
        EXPECT_EQ(known_missing.count(name), 1u) << name << " lost its replacement";
        missing += std::string(" ") + name;
    }
    std::printf("[table] %zu of 51 size-0 entries have no replacement yet:%s\n",
                recompiled::missing_replacements().size(), missing.c_str());
}

TEST(FunctionTable, TheTrapNamesTheFunctionAndEnds) {
    // The trap of the entries without a replacement, under a name.
    EXPECT_EXIT(recompiled::not_translated("func_80001000"), testing::ExitedWithCode(1),
                "func_80001000 is not translated yet");
}

TEST(FunctionTable, RegisteredSectionsAnswerLookups) {
    hooks::overlays::register_overlay_sections(recompiled::function_lists());
    zrv::overlays::init_overlays();
    zrv::overlays::load_overlays(0x1000, int32_t(0x80001000), 0x100000);
    EXPECT_EQ(get_function(int32_t(0x8005A2C0)), func_8005A2C0);
    EXPECT_EQ(get_function(int32_t(0x8006E50C)), func_8006E50C);
    EXPECT_EQ(zrv::overlays::find_loaded_function(int32_t(0x803F0F30)), nullptr);
    zrv::overlays::load_overlays(0x196470, int32_t(0x803F0F30), 0xA58);
    EXPECT_EQ(get_function(int32_t(0x803F18B4)), func_803F18B4_s02);
}

}  // namespace
