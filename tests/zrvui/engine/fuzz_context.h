/*
 * The first call runs the whole setup and later calls hand back the same pointer, so one context
 * and whatever earlier inputs left in it are shared by all inputs of a process. Text and images in
 * an input are still handled against a real font and against made-up textures that need no files.
 */
#pragma once
// The engine started once for a fuzzer, with its log silenced and a
// render interface that takes everything and draws nothing.
#include "rml/core.h"
#include "rml/font.h"

inline Rml::Context* fuzz_context() {
    static Rml::Context* context = [] {
        Rml::Initialise();
        static struct Quiet : Rml::SystemInterface {
            bool LogMessage(Rml::Log::Type, const Rml::String&) override { return true; }
        } quiet;
        // Both interface objects are static because the engine goes on using them after this
        // lambda has returned.
        Rml::SetSystemInterface(&quiet);
        static struct Sink : Rml::RenderInterfaceCompatibility {
            void RenderGeometry(Rml::Vertex*, int, int*, int, Rml::TextureHandle, const Rml::Vector2f&) override {}
            void EnableScissorRegion(bool) override {}
            void SetScissorRegion(int, int, int, int) override {}
            bool LoadTexture(Rml::TextureHandle& handle, Rml::Vector2i& size, const Rml::String&) override {
                // Loaded and generated textures draw from one counter, so their handles do not
                // collide: the first is 2, the next 3, whichever call makes it.
                handle = next++;
                size = {16, 16};
                return true;
            }
            bool GenerateTexture(Rml::TextureHandle& handle, const Rml::byte*, const Rml::Vector2i&) override {
                handle = next++;
                return true;
            }
            void ReleaseTexture(Rml::TextureHandle) override {}
            void SetTransform(const float*) override {}
            Rml::TextureHandle next = 2;
        } sink;
        Rml::SetRenderInterface(sink.GetAdaptedInterface());
        Rml::LoadFontFace("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
        return Rml::CreateContext("fuzz", {640, 480});
    }();
    return context;
}
