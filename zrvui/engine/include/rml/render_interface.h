#pragma once
// What the engine draws through: indexed triangle lists with a translation,
// a scissor region, a transform, and textures made on request.
#include "rml/types.h"

#include <cstdint>

namespace Rml {

// 20 bytes a vertex: position in pixels, RGBA8 colour, texture coordinate.
struct Vertex {
    Vector2f position;
    Colourb colour;
    Vector2f tex_coord;
};
static_assert(sizeof(Vertex) == 20);

using TextureHandle = uint64_t;  // 0: no texture
using CompiledGeometryHandle = uintptr_t;

class RenderInterfaceCompatibility;

// The engine's side of a render interface; made by the compatibility base.
class RenderInterface {
public:
    explicit RenderInterface(RenderInterfaceCompatibility& target) : target(target) {}
    RenderInterfaceCompatibility& Target() const { return target; }

private:
    RenderInterfaceCompatibility& target;
};

// The interface a renderer implements, in this slot order.
class RenderInterfaceCompatibility {
public:
    RenderInterfaceCompatibility() : adapted(*this) {}
    virtual ~RenderInterfaceCompatibility() = default;
    virtual void RenderGeometry(Vertex* vertices, int num_vertices, int* indices, int num_indices, TextureHandle texture,
                                const Vector2f& translation) = 0;
    // The defaults compile nothing: geometry then always comes through RenderGeometry.
    virtual CompiledGeometryHandle CompileGeometry(Vertex*, int, int*, int, TextureHandle) { return 0; }
    virtual void RenderCompiledGeometry(CompiledGeometryHandle, const Vector2f&) {}
    virtual void ReleaseCompiledGeometry(CompiledGeometryHandle) {}
    virtual void EnableScissorRegion(bool enable) = 0;
    virtual void SetScissorRegion(int x, int y, int width, int height) = 0;
    virtual bool LoadTexture(TextureHandle& texture_handle, Vector2i& texture_dimensions, const String& source) = 0;
    virtual bool GenerateTexture(TextureHandle& texture_handle, const byte* source, const Vector2i& source_dimensions) = 0;
    virtual void ReleaseTexture(TextureHandle texture) = 0;
    // A 4 x 4 matrix stored column by column; null for the identity.
    virtual void SetTransform(const float* transform) = 0;

    RenderInterface* GetAdaptedInterface() { return &adapted; }

private:
    RenderInterface adapted;
};

}  // namespace Rml
