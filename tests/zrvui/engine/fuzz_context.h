#pragma once
// The engine started once for a fuzzer, with its log silenced.
#include "rml/core.h"
#include "rml/font.h"

inline Rml::Context* fuzz_context() {
    static Rml::Context* context = [] {
        Rml::Initialise();
        static struct Quiet : Rml::SystemInterface {
            bool LogMessage(Rml::Log::Type, const Rml::String&) override { return true; }
        } quiet;
        Rml::SetSystemInterface(&quiet);
        Rml::LoadFontFace("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
        return Rml::CreateContext("fuzz", {640, 480});
    }();
    return context;
}
