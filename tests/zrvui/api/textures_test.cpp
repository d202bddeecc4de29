// Mod textures: ids in creation order from 0, never reused, and misuse of
// them ends the program. One process per run: the ids are process-wide.
#include <unistd.h>

#include "api_fixture.h"

namespace {

class TexturesTest : public ::testing::Test, public zrvtest::GuestCalls {
protected:
    template <typename F>
    void expect_fatal(F&& misuse, const std::string& message) {
        EXPECT_EXIT(
            {
                dup2(2, 1);
                misuse();
                std::exit(0);
            },
            testing::ExitedWithCode(1), testing::HasSubstr(message));
    }
};

TEST_F(TexturesTest, IdsNamesAndMisuse) {
    EXPECT_EQ(zrvui::get_texture_name(17), "?/mod_api/17");
    EXPECT_EQ(call("zrvui_create_texture_rgba32", 0x80100000u, 2, 2), 0u);
    EXPECT_EQ(zrvui::get_texture_name(0), "?/mod_api/0");
    EXPECT_EQ(call("zrvui_create_texture_image_bytes", 0x80100000u, 8), 1u);
    call("zrvui_destroy_texture", 0);
    expect_fatal([&] { call("zrvui_destroy_texture", 0); },
                 "Fatal error in mod - attempted to destroy texture that doesn't exist!");
    expect_fatal([&] { call("zrvui_destroy_texture", 5); }, "attempted to destroy texture that doesn't exist!");
    // 0x8000 x 0x8000 x 4 is 4 GiB: no wrap to an empty copy.
    expect_fatal([&] { call("zrvui_create_texture_rgba32", 0x80100000u, 0x8000, 0x8000); },
                 "zrvui_create_texture_rgba32 was given bytes outside guest memory");
    expect_fatal([&] { call("zrvui_create_texture_image_bytes", 0x9FFFFFF0u, 32); },
                 "zrvui_create_texture_image_bytes was given bytes outside guest memory");
    EXPECT_EQ(call("zrvui_create_texture_rgba32", 0x80100000u, 1, 1), 2u);
}

}  // namespace
