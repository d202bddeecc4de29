#include "box_geometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace Rml {

namespace {

void quad(std::vector<Vertex>& vertices, std::vector<int>& indices, Vector2f a, Vector2f b, Vector2f c, Vector2f d,
          Colourb colour) {
    int base = static_cast<int>(vertices.size());
    for (Vector2f p : {a, b, c, d}) vertices.push_back({p, colour, {0, 0}});
    for (int i : {0, 1, 2, 0, 2, 3}) indices.push_back(base + i);
}

// Points along one corner's quarter ellipse, from start_quarter (0 to 3,
// counting quarter turns from the +x axis with y down) over 90 degrees.
void corner_points(std::vector<Vector2f>& out, Vector2f centre, float rx, float ry, int start_quarter, int count) {
    // cos and sin over one quarter turn, per point count: computed once.
    static const auto table = [] {
        std::array<std::vector<Vector2f>, 25> t;
        for (int n = 1; n <= 24; ++n)
            for (int i = 0; i < n; ++i) {
                double a = (n == 1 ? 0.5 : static_cast<double>(i) / (n - 1)) * std::numbers::pi / 2;
                t[n].push_back({static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))});
            }
        return t;
    }();
    for (const Vector2f& cs : table[std::clamp(count, 1, 24)]) {
        // Rotated by the start: (cos, sin) of start + a.
        Vector2f r = start_quarter == 0 ? cs
                     : start_quarter == 1 ? Vector2f{-cs.y, cs.x}
                     : start_quarter == 2 ? Vector2f{-cs.x, -cs.y}
                                          : Vector2f{cs.y, -cs.x};
        out.push_back({centre.x + rx * r.x, centre.y + ry * r.y});
    }
}

}  // namespace

void build_box_geometry(const BoxStyle& style, std::vector<Vertex>& vertices, std::vector<int>& indices) {
    const float w = style.size.x, h = style.size.y;
    if (w <= 0 || h <= 0) return;
    const float* b = style.border;
    float r[4];
    for (int i = 0; i < 4; ++i) r[i] = std::max(0.0f, style.radius[i]);
    // Radii that overlap on a side shrink by one common factor.
    float f = 1;
    auto limit = [&](float length, float r0, float r1) {
        if (r0 + r1 > length) f = std::min(f, length / (r0 + r1));
    };
    limit(w, r[0], r[1]), limit(w, r[3], r[2]), limit(h, r[0], r[3]), limit(h, r[1], r[2]);
    for (float& radius : r) radius *= f;

    bool rounded = std::any_of(r, r + 4, [](float radius) { return radius > 0; });
    if (!rounded) {
        if (style.background.alpha) quad(vertices, indices, {0, 0}, {w, 0}, {w, h}, {0, h}, style.background);
        const Colourb* c = style.border_colour;
        auto side = [&](int i, Vector2f at, Vector2f size) {
            if (c[i].alpha && size.x > 0 && size.y > 0)
                quad(vertices, indices, at, {at.x + size.x, at.y}, {at.x + size.x, at.y + size.y}, {at.x, at.y + size.y},
                     c[i]);
        };
        side(0, {0, 0}, {w, b[0]});
        side(1, {w - b[1], b[0]}, {b[1], h - b[0] - b[2]});
        side(2, {0, h - b[2]}, {w, b[2]});
        side(3, {0, b[0]}, {b[3], h - b[0] - b[2]});
        return;
    }

    // Outer and inner outlines with as many points per corner, clockwise
    // from the top-left corner's left end. Corner k joins side (k + 3) % 4
    // to side k (sides: top, right, bottom, left).
    const Vector2f outer_centre[4] = {{r[0], r[0]}, {w - r[1], r[1]}, {w - r[2], h - r[2]}, {r[3], h - r[3]}};
    const int start[4] = {2, 3, 0, 1};  // quarter turns
    // Border widths on each corner's two axes: x side, y side.
    const float bx[4] = {b[3], b[1], b[1], b[3]}, by[4] = {b[0], b[0], b[2], b[2]};
    const float sx[4] = {1, -1, -1, 1}, sy[4] = {1, 1, -1, -1};
    std::vector<Vector2f> outer, inner;
    std::vector<int> side_of;  // side of the segment that starts at each point
    for (int k = 0; k < 4; ++k) {
        int count = r[k] > 0 ? std::clamp(static_cast<int>(std::ceil(std::sqrt(r[k]) * 2)), 3, 24) : 1;
        corner_points(outer, outer_centre[k], r[k], r[k], start[k], count);
        float irx = std::max(0.0f, r[k] - bx[k]), iry = std::max(0.0f, r[k] - by[k]);
        Vector2f corner{k == 0 || k == 3 ? 0 : w, k < 2 ? 0 : h};
        Vector2f inner_centre{corner.x + sx[k] * (bx[k] + irx), corner.y + sy[k] * (by[k] + iry)};
        corner_points(inner, inner_centre, irx, iry, start[k], count);
        for (int i = 0; i < count; ++i) side_of.push_back(i + 1 < count && 2 * i + 1 < count - 1 ? (k + 3) % 4 : k);
    }
    const size_t n = outer.size();
    if (style.background.alpha) {
        int base = static_cast<int>(vertices.size());
        vertices.push_back({{w / 2, h / 2}, style.background, {0.5f, 0.5f}});
        for (const Vector2f& p : outer) vertices.push_back({p, style.background, {p.x / w, p.y / h}});
        for (size_t i = 0; i < n; ++i) {
            indices.push_back(base);
            indices.push_back(base + 1 + static_cast<int>(i));
            indices.push_back(base + 1 + static_cast<int>((i + 1) % n));
        }
    }
    for (size_t i = 0; i < n; ++i) {
        int side = side_of[i];
        Colourb c = style.border_colour[side];
        if (c.alpha == 0 || b[side] <= 0) continue;
        size_t j = (i + 1) % n;
        quad(vertices, indices, outer[i], outer[j], inner[j], inner[i], c);
    }
}

void snap_bordered_box(BoxStyle& style, Vector2f& corner) {
    if (std::none_of(style.border, style.border + 4, [](float width) { return width > 0; })) return;
    auto edges = [](float at, float length, float& snapped_at, float& snapped_length) {
        snapped_at = std::round(at);
        snapped_length = length > 0 ? std::max(1.0f, std::round(at + length) - snapped_at) : length;
    };
    edges(corner.x, style.size.x, corner.x, style.size.x);
    edges(corner.y, style.size.y, corner.y, style.size.y);
    for (float& width : style.border)
        if (width > 0) width = std::max(1.0f, std::round(width));
}

}  // namespace Rml
