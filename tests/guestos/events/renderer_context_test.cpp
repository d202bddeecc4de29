// Graphics API names, the target frame rate and the mandatory context callback.
#include <gtest/gtest.h>

#include "guestos/events.h"
#include "guestos/renderer_context.h"

namespace guestos::renderer {
namespace {

std::string host_name(GraphicsApi api) { return "host " + std::to_string(int(api)); }

TEST(RendererContextTest, GraphicsApiNamesFromTheHostOrBuiltIn) {
    // Empty callbacks leave no host naming function, so the table below exercises the built-in
    // names, including values outside the known range.
    set_callbacks({});
    const std::pair<int, const char*> names[] = {
        {0, "Auto"}, {1, "D3D12"}, {2, "Vulkan"}, {3, "Metal"}, {4, "[Unknown graphics API]"},
        {7, "[Unknown graphics API]"}, {-1, "[Unknown graphics API]"}};
    for (auto& [api, name] : names) {
        EXPECT_EQ(get_graphics_api_name(GraphicsApi(api)), name);
    }
    // Only the second callback is set; Vulkan has the value 2, hence "host 2".
    set_callbacks({nullptr, host_name});
    EXPECT_EQ(get_graphics_api_name(GraphicsApi::Vulkan), "host 2");
    set_callbacks({});
}

TEST(RendererContextTest, TargetFramerateFollowsTheRefreshRateChoice) {
    // With 30 passed in and a manual value of 144, option 0 gives the passed 30, 1 the display's
    // 60, 2 the manual 144, and the unknown option 3 falls back to 30.
    struct Case {
        int32_t rr_option, manual, expected;
    } cases[] = {{0, 144, 30}, {1, 144, 60}, {2, 144, 144}, {3, 144, 30}};
    for (auto& c : cases) {
        GraphicsConfig config;
        config.rr_option = c.rr_option;
        config.rr_manual_value = c.manual;
        set_graphics_config(config);
        EXPECT_EQ(get_graphics_config(), config);
        // No screen update yet: the display rate is the initial 60.
        EXPECT_EQ(get_target_framerate(30), c.expected) << c.rr_option;
    }
    // The config outlives the test, so the default is put back for later ones.
    set_graphics_config({});
}

TEST(RendererContextDeathTest, MissingCreateCallbackIsFatal) {
    set_callbacks({});
    // The call runs in a child process, which must exit with code 1 and print matching text to
    // stderr. The brackets are escaped because the text is a regular expression.
    EXPECT_EXIT(create_render_context(nullptr, {}, false), ::testing::ExitedWithCode(1),
                "\\[Error\\] The mandatory render callback `create_render_context` was not registered\n"
                ".*Function create_render_context");
}

}  // namespace
}  // namespace guestos::renderer
