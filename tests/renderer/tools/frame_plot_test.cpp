// The frame-time plot: lines read oldest first from their rings, the axis
// fitted to the visible lines only, limits set once, and legend entries
// that hide and show their lines.
#include <gtest/gtest.h>

#include "dlr/tools/frame_plot.h"
#include "ui_driver.h"

namespace {

using dlr_test::UiDriver;

TEST(FramePlot, FitsTheVisibleLinesAndTheLegendTogglesThem) {
    DLR::FramePlot plot;
    const double present[4] = {4.0, 1.0, 2.0, 3.0};  // ring index 1: oldest first
    const double spikes[4] = {50.0, 60.0, 70.0, 80.0};
    UiDriver driver(800.0f, 600.0f);
    double low = 0.0, high = 0.0;
    driver.body = [&] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(780, 580));
        ImGui::Begin("Plot test");
        if (plot.begin("Frametimes", ImVec2(-1.0f, 0.0f))) {
            plot.setupYAxis(0.0, 20.0, "ms", true);
            plot.line("Present", present, 4, 1);
            plot.hideNextLine("Spikes");
            plot.line("Spikes", spikes, 4, 0);
            plot.verticalRange(low, high);
            plot.end();
        }
        ImGui::End();
    };
    driver.frame();
    EXPECT_EQ(plot.lines[0].values, (std::vector<double>{1.0, 2.0, 3.0, 4.0}));
    EXPECT_TRUE(plot.isHidden("Spikes"));
    EXPECT_DOUBLE_EQ(low, 1.0);
    EXPECT_DOUBLE_EQ(high, 4.0);

    // The legend entry shows the line, and the hiding is not applied again.
    ImGuiWindow *window = UiDriver::window("Plot test");
    const int second = 1;
    const ImGuiID entry =
        ImHashStr("##legend", 0, ImHashData(&second, sizeof(second), ImHashStr("Frametimes", 0, window->ID)));
    ASSERT_TRUE(driver.click(window, entry));
    driver.frame();
    EXPECT_FALSE(plot.isHidden("Spikes"));
    EXPECT_DOUBLE_EQ(high, 80.0);
    EXPECT_EQ(plot.yMin, 0.0);
    EXPECT_EQ(plot.yMax, 20.0);
}

}  // namespace
