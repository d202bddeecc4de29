/*
 * Every interface call adds a line to one shared log, so tests can check order, and a geometry
 * call also takes a snapshot of the scissor and transform then in force. A recorded draw can
 * therefore be replayed without the calls around it. Texture pixels are not part of the snapshot:
 * they sit in a map by handle and are looked up when rasterise runs. Rasterise before the engine
 * releases its textures, and clear the lists between frames.
 */
#pragma once
// A render interface that records what the engine draws and can rasterise
// it on the CPU (triangles with texture, colour, translation, transform and
// scissor; source-over blending) into an RGBA image written as PNG.
#include <stb/stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "rml/core.h"

namespace zrvtest {

class RecordingRenderer : public Rml::RenderInterfaceCompatibility {
public:
    // Holds copies of the geometry, so it stays valid when the engine reuses or frees its buffers.
    struct Draw {
        std::vector<Rml::Vertex> vertices;
        std::vector<int> indices;
        Rml::TextureHandle texture;
        Rml::Vector2f translation;
        std::vector<float> transform;  // empty: identity
        bool scissor_on;
        int scissor[4];
    };
    struct Texture {
        int width = 0, height = 0;
        // Four bytes a pixel in rows without padding, so it needs width * height * 4 bytes.
        std::vector<Rml::byte> rgba;
    };
    std::vector<Draw> draws;
    std::vector<std::string> calls;
    std::vector<std::string> loads;  // sources asked for
    std::vector<Rml::TextureHandle> released;
    // An entry is copied on load, so later changes to it do not reach handles already given out.
    std::map<std::string, Texture> images;  // what LoadTexture finds by name
    std::map<Rml::TextureHandle, Texture> textures;

    void RenderGeometry(Rml::Vertex* v, int nv, int* idx, int ni, Rml::TextureHandle texture,
                        const Rml::Vector2f& t) override {
        draws.push_back({{v, v + nv}, {idx, idx + ni}, texture, t, transform, scissor_on,
                         {scissor[0], scissor[1], scissor[2], scissor[3]}});
        calls.push_back("draw");
    }
    void EnableScissorRegion(bool enable) override {
        scissor_on = enable;
        calls.push_back(enable ? "enable" : "disable");
    }
    void SetScissorRegion(int x, int y, int w, int h) override {
        scissor[0] = x, scissor[1] = y, scissor[2] = w, scissor[3] = h;
        calls.push_back("scissor " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " +
                        std::to_string(h));
    }
    // Matches the exact source string. On a miss, handle and size stay untouched, but the attempt
    // is still in loads and calls.
    bool LoadTexture(Rml::TextureHandle& handle, Rml::Vector2i& size, const Rml::String& source) override {
        loads.push_back(source);
        calls.push_back("load " + source);
        auto it = images.find(source);
        if (it == images.end()) return false;
        // Loading the same source twice gives two handles with separate pixels.
        handle = next++;
        textures[handle] = it->second;
        size = {it->second.width, it->second.height};
        return true;
    }
    bool GenerateTexture(Rml::TextureHandle& handle, const Rml::byte* pixels, const Rml::Vector2i& size) override {
        handle = next++;
        // The cast comes first so that the byte count is worked out in size_t, not int.
        textures[handle] = {size.x, size.y, {pixels, pixels + size_t(size.x) * size.y * 4}};
        calls.push_back("generate");
        return true;
    }
    void ReleaseTexture(Rml::TextureHandle handle) override {
        released.push_back(handle);
        textures.erase(handle);
        calls.push_back("release");
    }
    // A null matrix means identity and is stored as an empty vector, the form rasterise tests for;
    // otherwise 16 floats are read.
    void SetTransform(const float* m) override {
        transform = m ? std::vector<float>(m, m + 16) : std::vector<float>();
        calls.push_back(m ? "transform" : "transform none");
    }
    // Empties only the lists. Textures, images, the scissor, the transform and the handle counter
    // carry over into the next frame.
    void clear() {
        draws.clear();
        calls.clear();
        loads.clear();
        released.clear();
    }

    // The recorded draws rasterised over a transparent image (kept with
    // premultiplied alpha; pixels read back with straight alpha).
    struct Image {
        int width, height;
        std::vector<float> rgba;
        // The caller keeps x and y inside the image. Half-transparent red is stored as 0.5, 0, 0,
        // 0.5 and reads back as 255, 0, 0, 128.
        std::array<int, 4> at(int x, int y) const {
            const float* p = &rgba[(size_t(y) * width + x) * 4];
            // Zero alpha would divide by zero, so it gives 0; the min absorbs float error that
            // would push a channel over 255.
            auto straight = [&](float c) { return int(std::lround(p[3] > 0 ? std::min(1.0f, c / p[3]) * 255 : 0)); };
            return {straight(p[0]), straight(p[1]), straight(p[2]), int(std::lround(p[3] * 255))};
        }
        void write_png(const std::string& path) const {
            std::vector<Rml::byte> bytes(rgba.size());
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    auto p = at(x, y);
                    for (int k = 0; k < 4; ++k) bytes[(size_t(y) * width + x) * 4 + k] = Rml::byte(p[k]);
                }
            stbi_write_png(path.c_str(), width, height, 4, bytes.data(), width * 4);
        }
    };
    // Replays the draws in recorded order, later ones on top, and changes no recorded state, so it
    // can run again at another size.
    Image rasterise(int width, int height) const {
        Image image{width, height, std::vector<float>(size_t(width) * height * 4, 0)};
        for (const Draw& d : draws) {
            const Texture* texture = nullptr;
            // Handle 0 means vertex colour alone.
            if (d.texture) {
                auto it = textures.find(d.texture);
                // A draw whose texture is no longer in the map is left out whole.
                if (it == textures.end()) continue;
                texture = &it->second;
            }
            auto project = [&](const Rml::Vertex& v) {
                // The translation is added before the transform, so the matrix acts on the moved
                // point.
                float x = v.position.x + d.translation.x, y = v.position.y + d.translation.y;
                if (d.transform.empty()) return Rml::Vector2f{x, y};
                const float* m = d.transform.data();
                // The matrix is read column by column, with the offset in m[12] and m[13]. z
                // counts as 0 and nothing is divided by w, so this fits affine transforms.
                return Rml::Vector2f{m[0] * x + m[4] * y + m[12], m[1] * x + m[5] * y + m[13]};
            };
            for (size_t i = 0; i + 2 < d.indices.size(); i += 3) {
                const Rml::Vertex* v[3] = {&d.vertices[d.indices[i]], &d.vertices[d.indices[i + 1]],
                                           &d.vertices[d.indices[i + 2]]};
                Rml::Vector2f p[3] = {project(*v[0]), project(*v[1]), project(*v[2])};
                // Twice the signed area: (0,0), (4,0), (0,4) gives 16, the opposite winding -16.
                // The weights below divide by the same sign, so both windings are drawn; a
                // near-zero area is skipped before that division.
                float area = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y);
                if (std::abs(area) < 1e-6f) continue;
                int x0 = std::max(0, int(std::floor(std::min({p[0].x, p[1].x, p[2].x}))));
                int x1 = std::min(width - 1, int(std::ceil(std::max({p[0].x, p[1].x, p[2].x}))));
                int y0 = std::max(0, int(std::floor(std::min({p[0].y, p[1].y, p[2].y}))));
                int y1 = std::min(height - 1, int(std::ceil(std::max({p[0].y, p[1].y, p[2].y}))));
                if (d.scissor_on) {
                    // The scissor is in image pixels and is not transformed. The loop bounds are
                    // inclusive, hence the -1: x 10 with width 5 covers columns 10 to 14.
                    x0 = std::max(x0, d.scissor[0]), y0 = std::max(y0, d.scissor[1]);
                    x1 = std::min(x1, d.scissor[0] + d.scissor[2] - 1), y1 = std::min(y1, d.scissor[1] + d.scissor[3] - 1);
                }
                for (int y = y0; y <= y1; ++y)
                    for (int x = x0; x <= x1; ++x) {
                        // Samples at the pixel's centre.
                        float px = x + 0.5f, py = y + 0.5f;
                        float w0 = ((p[1].x - px) * (p[2].y - py) - (p[2].x - px) * (p[1].y - py)) / area;
                        float w1 = ((p[2].x - px) * (p[0].y - py) - (p[0].x - px) * (p[2].y - py)) / area;
                        float w2 = 1 - w0 - w1;
                        // A negative weight puts the centre outside; one exactly on an edge counts
                        // as inside.
                        if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                        float c[4];
                        for (int k = 0; k < 4; ++k) {
                            auto ch = [&](const Rml::Vertex* vv) {
                                // Reads the four channels as consecutive bytes from red on, so it
                                // relies on the colour's memory layout.
                                const Rml::byte* b = &vv->colour.red;
                                return b[k] / 255.0f;
                            };
                            c[k] = w0 * ch(v[0]) + w1 * ch(v[1]) + w2 * ch(v[2]);
                        }
                        if (texture) {
                            float u = w0 * v[0]->tex_coord.x + w1 * v[1]->tex_coord.x + w2 * v[2]->tex_coord.x;
                            float t = w0 * v[0]->tex_coord.y + w1 * v[1]->tex_coord.y + w2 * v[2]->tex_coord.y;
                            // Nearest texel, without filtering or wrapping. With width 8, u = 1
                            // gives 8 and is clamped to 7.
                            int tx = std::clamp(int(u * texture->width), 0, texture->width - 1);
                            int ty = std::clamp(int(t * texture->height), 0, texture->height - 1);
                            const Rml::byte* s = &texture->rgba[(size_t(ty) * texture->width + tx) * 4];
                            for (int k = 0; k < 4; ++k) c[k] *= s[k] / 255.0f;
                        }
                        float* o = &image.rgba[(size_t(y) * width + x) * 4];
                        // The source is premultiplied here, as the image already is. White at
                        // alpha 0.5 over opaque black gives 0.5 in each colour and 0.5 + 1 * 0.5 =
                        // 1 in alpha.
                        for (int k = 0; k < 3; ++k) o[k] = c[k] * c[3] + o[k] * (1 - c[3]);
                        o[3] = c[3] + o[3] * (1 - c[3]);
                    }
            }
        }
        return image;
    }

private:
    // Starts above 0, which rasterise takes as no texture.
    Rml::TextureHandle next = 2;
    std::vector<float> transform;
    bool scissor_on = false;
    int scissor[4] = {};
};

}  // namespace zrvtest
