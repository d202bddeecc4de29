#pragma once
// A line plot of frame timings drawn with Dear ImGui's draw list: lines of
// samples from rings, a vertical axis with a label that can fit the data,
// and a legend whose entries show and hide their lines.
#include <cstdint>
#include <string>
#include <vector>

#include <imgui.h>

namespace DLR {

struct FramePlot {
    struct Line {
        std::string label;
        std::vector<double> values;  // oldest first
    };

    // Kept from frame to frame: the axis limits once set, which lines are
    // hidden (by label) and whether the first hiding was applied.
    double yMin = 0.0;
    double yMax = 1.0;
    bool limitsSet = false;
    std::vector<std::string> hiddenLabels;
    std::vector<std::string> hidingsApplied;

    // The frame's state between begin and end.
    bool open = false;
    std::string title;
    ImVec2 size;
    std::string yLabel;
    bool autoFit = false;
    std::vector<Line> lines;

    // Begins the plot; false when it is not shown (end need not follow).
    // A width or height of 0 or less takes the available width or a default
    // height.
    bool begin(const char *title, ImVec2 size);
    // Limits applied once (the first time), the axis label, and whether the
    // axis follows the visible lines' values.
    void setupYAxis(double min, double max, const char *label, bool fitToData);
    // The next line starts hidden; applied once per label.
    void hideNextLine(const char *label);
    // count samples from a ring starting at offset, oldest first, x scale 1.
    void line(const char *label, const double *values, uint32_t count, uint32_t offset);
    // Draws the frame, the lines and the legend; a click on a legend entry
    // shows or hides its line.
    void end();

    bool isHidden(const std::string &label) const;
    // The vertical range drawn: the fitted range of visible lines, or the limits.
    void verticalRange(double &low, double &high) const;
};

}  // namespace DLR
