// Picking the draw calls under the cursor and the popup that lists them.
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "dlr/display_lists/debugger_state.h"

namespace DLR {

namespace {

// OpenPopup and BeginPopup must use this same name at the same level of the ID stack, or the popup
// won't appear.
constexpr const char *PickedCallsPopup = "##popupCallindices";

// One call under the cursor. Hits are sorted by depth, and the smallest depth comes first in the
// popup's list.
struct Hit {
    DebuggerInspector::CallIndices indices;
    float depth = 0.0f;
};

struct Corner {
    float x, y, z;
};

// The depth at (x, y) of the triangle when it covers the point.
bool triangleDepth(const Corner &p, const Corner &q, const Corner &r, float x, float y, float &depth) {
    // Twice the signed area. The weights are divided by it, so its sign cancels and both windings
    // work. For p (0,0), q (4,0), r (0,4) and the point (1,1), d is 16 and u and w are 0.25. With
    // depths 0, 0.4 and 0.8 the result is 0.3.
    const float d = (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
    const float u = ((x - p.x) * (r.y - p.y) - (y - p.y) * (r.x - p.x)) / d;
    const float w = ((q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x)) / d;
    // NaN weights of a degenerate triangle fail every comparison.
    if (!(u >= 0.0f && w >= 0.0f && u + w <= 1.0f)) {
        return false;
    }
    depth = p.z + u * (q.z - p.z) + w * (r.z - p.z);
    return true;
}

// The depth of the call's first triangle that covers (x, y) with a depth
// in 0..1.
bool callDepth(const Workload &w, const Projection &projection, const DrawCall &call, float x, float y, float &depth) {
    const bool indexed = projection.usesIndexedTriangles();
    auto corner = [&](uint64_t n, Corner &c) {
        if (indexed) {
            // The sum is made in 64 bits so that a large start can't wrap past the size check. The
            // index and the vertex it names are both checked before the read.
            const uint64_t face = uint64_t(call.faceIndicesStart) + n;
            if (face >= w.faceIndices.size() || w.faceIndices[face] >= w.posScreen.size()) {
                return false;
            }
            const float4 &s = w.posScreen[w.faceIndices[face]];
            c = {s.x, s.y, s.z};
            return true;
        }
        // Rectangle vertices take 4 floats each, of which the first three are used. With
        // rectVertexStart 6 and n 2, v is 32 and the array must hold at least 36 floats.
        const uint64_t v = (uint64_t(call.rectVertexStart) + n) * 4;
        if (v + 4 > w.rectPositions.size()) {
            return false;
        }
        c = {w.rectPositions[v], w.rectPositions[v + 1], w.rectPositions[v + 2]};
        return true;
    };
    for (uint64_t i = 0; i < call.triangleCount; i++) {
        Corner p, q, r;
        // A corner outside the workload's arrays ends the search for the whole call, not just this
        // triangle. Triangles before it have already been tested.
        if (!corner(3 * i, p) || !corner(3 * i + 1, q) || !corner(3 * i + 2, r)) {
            return false;
        }
        float z = 0.0f;
        if (triangleDepth(p, q, r, x, y, z) && z >= 0.0f && z <= 1.0f) {
            depth = z;
            return true;
        }
    }
    return false;
}

}  // namespace

void DebuggerInspector::pickDrawCalls(const Workload &workload, float x, float y) {
    // Rectangles are tested in quarter units, so the cursor is scaled by 4 and rounded: 10.6
    // becomes 42. Triangles below use the unscaled position.
    const auto fixedX = int32_t(std::lround(x * 4.0f));
    const auto fixedY = int32_t(std::lround(y * 4.0f));
    std::vector<Hit> hits;
    uint32_t n = 0;
    for (uint32_t f = 0; f < pairCount(workload); f++) {
        const FramebufferPair &pair = workload.framebufferPairs[f];
        for (uint32_t p = 0; p < projectionCount(pair); p++) {
            const Projection &projection = pair.projections[p];
            // n counts every call visited, hit or not. It is raised in the loop header so that the
            // continue statements below don't skip it.
            for (uint32_t d = 0; d < callCount(projection); d++, n++) {
                const DrawCall &call = projection.drawCalls[d];
                float depth = 0.0f;
                if (projection.type == Projection::Rectangle) {
                    if (!call.rect.contains(fixedX, fixedY)) {
                        continue;
                    }
                    // Rectangles get a depth from their place in the frame, so later ones sort in
                    // front. With 100 calls, call 25 gets 0.75 and call 75 gets 0.25.
                    depth = 1.0f - float(n) / float(workload.drawCallCounter);
                } else if (!callDepth(workload, projection, call, x, y, depth)) {
                    continue;
                }
                hits.push_back({{f, p, d}, depth});
            }
        }
    }
    // A click on nothing opens no popup and leaves the earlier picks as they are.
    if (hits.empty()) {
        return;
    }
    // The stable sort keeps calls of equal depth in drawing order.
    std::stable_sort(hits.begin(), hits.end(), [](const Hit &a, const Hit &b) { return a.depth < b.depth; });
    pickedCalls.clear();
    for (const Hit &hit : hits) {
        if (std::find(pickedCalls.begin(), pickedCalls.end(), hit.indices) == pickedCalls.end()) {
            pickedCalls.push_back(hit.indices);
        }
    }
    ImGui::OpenPopup(PickedCallsPopup);
}

bool DebuggerInspector::drawCallIndicesPopup(Workload &workload) {
    // Set again below only while an entry is hovered. draw reads it to leave that call's highlight
    // colour alone.
    hoveredCall.reset();
    // A closed popup also drops its picks. The result stays true while a focus is pending, which
    // lasts until draw has used and cleared it.
    if (!ImGui::BeginPopup(PickedCallsPopup)) {
        pickedCalls.clear();
        return focusPending;
    }
    for (const CallIndices &call : pickedCalls) {
        // The workload may have changed since the pick.
        if (call.framebufferPairIndex >= pairCount(workload)) {
            continue;
        }
        const FramebufferPair &pair = workload.framebufferPairs[call.framebufferPairIndex];
        if (call.projectionIndex >= projectionCount(pair) ||
            call.drawCallIndex >= callCount(pair.projections[call.projectionIndex])) {
            continue;
        }
        const std::string label = framebufferPairLabel(call.framebufferPairIndex) + " - " +
                                  projectionLabel(workload, call.framebufferPairIndex, call.projectionIndex) +
                                  " - Call #" + std::to_string(call.drawCallIndex);
        const bool clicked = ImGui::Selectable(label.c_str());
        if (ImGui::IsItemHovered()) {
            highlightDrawCall(workload, call);
            hoveredCall = call;
        }
        if (clicked) {
            selectedCall = call;
            // The load and tile highlights belong to the call selected before, so they are cleared
            // with the change of selection.
            highlightedLoadOperation = -1;
            highlightedTile = -1;
            focusPending = true;
            ImGui::CloseCurrentPopup();
            // A successful BeginPopup needs its EndPopup on this early return too.
            ImGui::EndPopup();
            return true;
        }
    }
    ImGui::EndPopup();
    return focusPending;
}

}  // namespace DLR
