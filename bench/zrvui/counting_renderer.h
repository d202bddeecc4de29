#pragma once
// A render interface for the painting benchmarks that only counts the
// vertices it is given and hands out texture handles.
#include "rml/core.h"

namespace zrvbench {

class CountingRenderer : public Rml::RenderInterfaceCompatibility {
public:
    void RenderGeometry(Rml::Vertex*, int num_vertices, int*, int, Rml::TextureHandle, const Rml::Vector2f&) override {
        vertices += num_vertices;
    }
    void EnableScissorRegion(bool) override {}
    void SetScissorRegion(int, int, int, int) override {}
    bool LoadTexture(Rml::TextureHandle&, Rml::Vector2i&, const Rml::String&) override { return false; }
    bool GenerateTexture(Rml::TextureHandle& handle, const Rml::byte*, const Rml::Vector2i&) override {
        handle = next++;
        return true;
    }
    void ReleaseTexture(Rml::TextureHandle) override {}
    void SetTransform(const float*) override {}
    int64_t vertices = 0;

private:
    Rml::TextureHandle next = 2;
};

}  // namespace zrvbench
