/*
 * Collects the lines of one plot for a frame and draws them, with axis labels and a clickable
 * legend, through ImGui's draw list. begin clears the recorded lines, setupYAxis and line store
 * what to show, and end does the drawing and the legend's input. The hidden labels and the first
 * axis limits outlive a frame, so a legend click in one frame takes effect in the next.
 */
#include "dlr/tools/frame_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <imgui_internal.h>

namespace DLR {

namespace {

// Used when the caller passes a height of zero or less; a width of that kind takes the space left
// in the window instead.
constexpr float DefaultHeight = 200.0f;

// The index is a line's place among the recorded lines, hidden ones included, so hiding one line
// does not recolour the others. Colours repeat after ten: index 10 looks like index 0.
ImU32 lineColor(size_t index) {
    static constexpr ImU32 Colors[] = {IM_COL32(0, 114, 189, 255),  IM_COL32(217, 83, 25, 255),
                                       IM_COL32(237, 177, 32, 255), IM_COL32(126, 47, 142, 255),
                                       IM_COL32(119, 172, 48, 255), IM_COL32(77, 190, 238, 255),
                                       IM_COL32(162, 20, 47, 255),  IM_COL32(255, 255, 255, 255),
                                       IM_COL32(255, 0, 255, 255),  IM_COL32(0, 255, 128, 255)};
    return Colors[index % std::size(Colors)];
}

}  // namespace

bool FramePlot::begin(const char *title_, ImVec2 size_) {
    title = title_;
    const ImVec2 available = ImGui::GetContentRegionAvail();
    // The floor of one pixel keeps the width positive when the window has no room left.
    size = ImVec2(size_.x > 0.0f ? size_.x : std::max(available.x, 1.0f), size_.y > 0.0f ? size_.y : DefaultHeight);
    yLabel.clear();
    autoFit = false;
    lines.clear();
    // SkipItems is set when the window's contents are not shown, for example while it is
    // collapsed; end then returns without drawing.
    open = !ImGui::GetCurrentContext()->CurrentWindow->SkipItems;
    return open;
}

// Takes the limits from the first call alone. After 0 to 50, a later call with 0 to 100 still
// leaves 0 to 50 and changes just the label and the fit flag.
void FramePlot::setupYAxis(double min, double max, const char *label, bool fitToData) {
    if (!limitsSet) {
        yMin = min;
        yMax = max;
        limitsSet = true;
    }
    yLabel = label;
    autoFit = fitToData;
}

// Hides a label once in the plot's life. hidingsApplied remembers it, so a caller may repeat this
// each frame without undoing a user's click that showed the line again.
void FramePlot::hideNextLine(const char *label) {
    if (std::find(hidingsApplied.begin(), hidingsApplied.end(), label) != hidingsApplied.end()) {
        return;
    }
    hidingsApplied.emplace_back(label);
    hiddenLabels.emplace_back(label);
}

void FramePlot::line(const char *label, const double *values, uint32_t count, uint32_t offset) {
    Line &l = lines.emplace_back();
    l.label = label;
    l.values.reserve(count);
    for (uint32_t i = 0; i < count; i++) {
        // Unrolls a ring buffer whose oldest value is at offset: with count 4 and offset 3 the
        // order is 3, 0, 1, 2. A count of zero never reaches the modulo.
        l.values.push_back(values[(offset + i) % count]);
    }
}

bool FramePlot::isHidden(const std::string &label) const {
    return std::find(hiddenLabels.begin(), hiddenLabels.end(), label) != hiddenLabels.end();
}

// Gives the fixed limits unless fitting is on and a visible line holds a finite value; then the
// data's own extremes replace them.
void FramePlot::verticalRange(double &low, double &high) const {
    low = yMin;
    high = yMax;
    if (!autoFit) {
        return;
    }
    bool any = false;
    double lo = 0.0, hi = 0.0;
    for (const Line &l : lines) {
        if (isHidden(l.label)) {
            continue;
        }
        for (double v : l.values) {
            if (!std::isfinite(v)) {
                continue;
            }
            lo = any ? std::min(lo, v) : v;
            hi = any ? std::max(hi, v) : v;
            any = true;
        }
    }
    if (any) {
        low = lo;
        // A flat line, say all 5.0, gets the range 5.0 to 6.0, so that the division by the span in
        // end stays defined.
        high = hi > lo ? hi : lo + 1.0;
    }
}

void FramePlot::end() {
    if (!open) {
        return;
    }
    open = false;
    ImGui::PushID(title.c_str());
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    ImDrawList *drawList = ImGui::GetWindowDrawList();
    const ImGuiStyle &style = ImGui::GetStyle();
    const float lineHeight = ImGui::GetTextLineHeight();
    const ImVec2 frameMax(origin.x + size.x, origin.y + size.y);
    drawList->AddRectFilled(origin, frameMax, ImGui::GetColorU32(ImGuiCol_FrameBg));
    drawList->AddText(ImVec2(origin.x + style.FramePadding.x, origin.y + style.FramePadding.y),
                      ImGui::GetColorU32(ImGuiCol_Text), title.c_str());

    double low = 0.0, high = 1.0;
    verticalRange(low, high);
    char text[32];
    std::snprintf(text, sizeof(text), "%.1f", high);
    const float axisWidth = std::max(ImGui::CalcTextSize(text).x, ImGui::CalcTextSize(yLabel.c_str()).x) +
                            2.0f * style.FramePadding.x;
    const ImVec2 plotMin(origin.x + axisWidth, origin.y + lineHeight + 2.0f * style.FramePadding.y);
    const ImVec2 plotMax(frameMax.x - style.FramePadding.x, frameMax.y - style.FramePadding.y);
    const ImU32 textColor = ImGui::GetColorU32(ImGuiCol_Text);
    drawList->AddRect(plotMin, plotMax, ImGui::GetColorU32(ImGuiCol_Border));
    drawList->AddText(ImVec2(origin.x + style.FramePadding.x, plotMin.y), textColor, text);
    std::snprintf(text, sizeof(text), "%.1f", low);
    drawList->AddText(ImVec2(origin.x + style.FramePadding.x, plotMax.y - lineHeight), textColor, text);
    drawList->AddText(ImVec2(origin.x + style.FramePadding.x, (plotMin.y + plotMax.y - lineHeight) * 0.5f), textColor,
                      yLabel.c_str());

    const float width = plotMax.x - plotMin.x;
    const float height = plotMax.y - plotMin.y;
    const double span = high - low;
    drawList->PushClipRect(plotMin, plotMax, true);
    for (size_t i = 0; i < lines.size(); i++) {
        const Line &l = lines[i];
        // One value has no segment to draw and would make the step below divide by zero.
        if (isHidden(l.label) || l.values.size() < 2 || width <= 0.0f || height <= 0.0f || span <= 0.0) {
            continue;
        }
        const float step = width / float(l.values.size() - 1);
        std::vector<ImVec2> points;
        points.reserve(l.values.size());
        for (size_t k = 0; k < l.values.size(); k++) {
            // Values far outside the range are held at most one plot height beyond an edge: with a
            // range of 0 to 50, 200 gives 4 and becomes 2. The line still leaves through the clip
            // rectangle instead of running flat along its border.
            const double t = std::clamp((l.values[k] - low) / span, -1.0, 2.0);
            points.emplace_back(plotMin.x + step * float(k), plotMax.y - float(t) * height);
        }
        drawList->AddPolyline(points.data(), int(points.size()), lineColor(i), ImDrawFlags_None, 1.5f);
    }
    drawList->PopClipRect();

    // The legend, top right inside the plot: a click shows or hides a line.
    ImVec2 entry(plotMin.x + style.FramePadding.x, plotMin.y + style.FramePadding.y);
    float legendWidth = 0.0f;
    for (const Line &l : lines) {
        legendWidth = std::max(legendWidth, ImGui::CalcTextSize(l.label.c_str()).x);
    }
    // Moves the legend to the right edge, but never left of the plot when its labels are wider
    // than the plot.
    entry.x = std::max(entry.x, plotMax.x - legendWidth - lineHeight - 3.0f * style.FramePadding.x);
    for (size_t i = 0; i < lines.size(); i++) {
        const Line &l = lines[i];
        // Read before the button, so a click changes the entry's colours one frame later.
        const bool hidden = isHidden(l.label);
        ImGui::SetCursorScreenPos(entry);
        ImGui::PushID(int(i));
        const ImVec2 entrySize(lineHeight + style.FramePadding.x + ImGui::CalcTextSize(l.label.c_str()).x, lineHeight);
        if (ImGui::InvisibleButton("##legend", entrySize)) {
            if (hidden) {
                hiddenLabels.erase(std::find(hiddenLabels.begin(), hiddenLabels.end(), l.label));
            } else {
                hiddenLabels.push_back(l.label);
            }
        }
        ImGui::PopID();
        const ImU32 color = hidden ? ImGui::GetColorU32(ImGuiCol_TextDisabled) : lineColor(i);
        drawList->AddRectFilled(ImVec2(entry.x, entry.y + 2.0f), ImVec2(entry.x + lineHeight - 4.0f, entry.y + lineHeight - 2.0f),
                                color);
        drawList->AddText(ImVec2(entry.x + lineHeight + style.FramePadding.x, entry.y),
                          hidden ? ImGui::GetColorU32(ImGuiCol_TextDisabled) : textColor, l.label.c_str());
        entry.y += lineHeight;
    }

    // The drawing above bypasses ImGui's layout, and the legend moved the cursor. Going back and
    // reserving the full size makes the plot one item that later widgets follow.
    ImGui::SetCursorScreenPos(origin);
    ImGui::Dummy(size);
    ImGui::PopID();
}

}  // namespace DLR
