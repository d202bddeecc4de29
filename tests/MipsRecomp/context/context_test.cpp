/*
 * Checks the recompiler context's default settings, its dependency, event and import tables, and
 * its answer on which reference sections are relocatable. The second test is one sequence on a
 * single context: dependencies come first because events and imports refer to them by index, and
 * later expectations count on entries left by earlier steps. Symbols are then looked up by section
 * number, where the special event and import values select their own tables and an ordinary number
 * selects the reference symbols.
 */
#include <gtest/gtest.h>

#include "mips_recomp/context.h"

namespace {

using namespace MipsRecomp;

TEST(MipsContext, DefaultsAndConstants) {
    const Context ctx;
    EXPECT_TRUE(ctx.skip_reference_addend_check);
    EXPECT_FALSE(ctx.all_reference_sections_relocatable);
    EXPECT_FALSE(ctx.use_lookup_for_all_function_calls);
    EXPECT_FALSE(ctx.trace_mode);
    EXPECT_EQ(SectionEvent, 0xFFFC);
    EXPECT_EQ(SectionImport, 0xFFFD);
    EXPECT_EQ(SectionAbsolute, 0xFFFE);
    EXPECT_EQ(static_cast<int>(RelocType::R_MIPS_NONE), 0);
    EXPECT_EQ(static_cast<int>(RelocType::R_MIPS_32), 2);
    EXPECT_EQ(static_cast<int>(RelocType::R_MIPS_26), 4);
    EXPECT_EQ(static_cast<int>(RelocType::R_MIPS_HI16), 5);
    EXPECT_EQ(static_cast<int>(RelocType::R_MIPS_LO16), 6);
}

TEST(MipsContext, DependenciesEventsAndImports) {
    Context ctx;
    EXPECT_TRUE(ctx.add_dependency("base"));
    EXPECT_TRUE(ctx.add_dependency("other"));
    EXPECT_FALSE(ctx.add_dependency("base"));
    EXPECT_EQ(ctx.dependencies, (std::vector<std::string>{"base", "other"}));
    EXPECT_EQ(ctx.dependencies_by_name.at("other"), 1u);
    EXPECT_EQ(ctx.dependency_events_by_name.size(), 2u);
    EXPECT_EQ(ctx.dependency_imports_by_name.size(), 2u);

    // Starts at a value that no call here produces, so an index left unwritten by a successful
    // call would show.
    size_t index = 99;
    EXPECT_TRUE(ctx.add_dependency_event("on_frame", 1, index));
    EXPECT_EQ(index, 0u);
    // The same event name under another dependency is a separate entry, since the pair of name and
    // dependency is the key.
    EXPECT_TRUE(ctx.add_dependency_event("on_frame", 0, index));
    EXPECT_EQ(index, 1u);
    EXPECT_TRUE(ctx.add_dependency_event("on_frame", 1, index));  // known pair: earlier index, nothing added
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(ctx.dependency_events.size(), 2u);
    index = 99;
    EXPECT_FALSE(ctx.add_dependency_event("x", 2, index));  // dependency index equal to the count
    EXPECT_EQ(index, 99u);
    EXPECT_EQ(ctx.dependency_events.size(), 2u);

    ctx.add_import_symbol("alloc", 0);
    ctx.add_import_symbol("alloc", 0);
    ASSERT_EQ(ctx.import_symbols.size(), 2u);
    // Imports are not merged as events are: the second "alloc" becomes symbol 1, and the name map
    // points at the newer one.
    EXPECT_EQ(ctx.dependency_imports_by_name[0].at("alloc"), 1u);
    EXPECT_EQ(ctx.import_symbols[1].base.section_index, SectionImport);
    EXPECT_EQ(ctx.import_symbols[1].dependency_index, 0u);

    ctx.add_event_symbol("ready");
    // Event 1 is "on_frame" of dependency 0, added above; 7 is the function index.
    EXPECT_TRUE(ctx.add_callback(1, 7));
    EXPECT_EQ(ctx.callbacks[0].function_index, 7u);
    EXPECT_EQ(ctx.callbacks[0].dependency_event_index, 1u);

    ctx.reference_symbols.push_back(ReferenceSymbol{"game_func", 3, 0x40});
    EXPECT_EQ(ctx.get_reference_symbol(SectionImport, 1).name, "alloc");
    EXPECT_EQ(ctx.get_reference_symbol(SectionEvent, 0).name, "ready");
    EXPECT_EQ(ctx.get_reference_symbol(SectionEvent, 0).section_index, SectionEvent);
    EXPECT_EQ(ctx.get_reference_symbol(3, 0).section_offset, 0x40u);
}

TEST(MipsContext, ReferenceSectionRelocatable) {
    Context ctx;
    ctx.reference_sections = {{0x1000, true}, {0x2000, false}};
    struct Case {
        uint16_t section;
        bool normally, with_all;
    };
    // The last column is true throughout: the context-wide flag overrides the section's own
    // setting, even for absolute and unknown sections.
    const Case cases[] = {
        {SectionAbsolute, false, true}, {SectionEvent, true, true}, {SectionImport, true, true},
        {0, true, true},                {1, false, true},          {7, false, true},  // 7: no such section
    };
    for (const Case& c : cases) {
        ctx.all_reference_sections_relocatable = false;
        EXPECT_EQ(ctx.is_reference_section_relocatable(c.section), c.normally) << c.section;
        ctx.all_reference_sections_relocatable = true;
        EXPECT_EQ(ctx.is_reference_section_relocatable(c.section), c.with_all) << c.section;
    }
}

}  // namespace
