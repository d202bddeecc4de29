// Native mod libraries (built beside the test) and the hooked-place key.
#include <gtest/gtest.h>

#include <unordered_map>

#include "zrv/mods/mod_code.h"

namespace zrv::mods {
namespace {

TEST(DynamicLibrary, LoadsReadsTheApiVersionAndFindsExports) {
    DynamicLibrary versioned(ZRV_TEST_VERSIONED_LIB);
    ASSERT_TRUE(versioned.good()) << versioned.error();
    EXPECT_EQ(versioned.get_api_version(), 3);
    auto* answer = reinterpret_cast<int (*)()>(versioned.get_symbol("zrv_test_answer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(versioned.get_symbol("missing"), nullptr);

    DynamicLibrary unversioned(ZRV_TEST_UNVERSIONED_LIB);
    ASSERT_TRUE(unversioned.good()) << unversioned.error();
    EXPECT_EQ(unversioned.get_api_version(), -1);

    DynamicLibrary missing("no/such/library.so");
    EXPECT_FALSE(missing.good());
    EXPECT_FALSE(missing.error().empty());
    EXPECT_EQ(missing.get_symbol("zrv_api_version"), nullptr);
}

TEST(HookDefinition, KeysOnAllThreeFields) {
    std::unordered_map<HookDefinition, int> slots;
    slots[{0x1000, 0x80001000, false}] = 0;
    slots[{0x1000, 0x80001000, true}] = 1;
    slots[{0x2000, 0x80001000, false}] = 2;
    EXPECT_EQ(slots.size(), 3u);
    EXPECT_EQ(slots.at({0x1000, 0x80001000, true}), 1);
    EXPECT_FALSE((HookDefinition{1, 2, false} == HookDefinition{1, 2, true}));
}

}  // namespace
}  // namespace zrv::mods
