/*
 * Turns the call log kept by the fakes into lines of text, so that a test can compare a whole
 * reaction with a literal list or look at its first or last few steps. reaction_trace walks the
 * log in call order, drops the calls named as questions and writes the others through a static
 * table keyed by function name. It only reads the log, so a test that runs several cases resets
 * the fakes between them.
 */
#pragma once
// The recorded calls of a reaction as short lines ("entry 0 80057790 1 0",
// "fly 19999 FFF93334 6CCC 5 30", "sleep 4"), with the fighter tests that
// only answer questions left out.
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "fakes.h"

namespace kit {

using Trace = std::vector<std::string>;

inline Trace reaction_trace() {
    // The arguments shown: `count` from a[first] on (a0-a3, then the two
    // stack words), those of bit i in `hex` in hexadecimal.
    struct Form {
        // Bit i of hex counts from the first argument shown, not from a0. For "fly" first is 1 and
        // hex is 0x7, so a1 to a3 print in hexadecimal and the two stack words in decimal; the
        // 19999 in a trace is therefore 0x19999.
        const char* label;
        int first, count;
        unsigned hex;
    };
    static const std::map<std::string, Form> forms = {
        {"func_80057538", {"entry", 0, 4, 0xA}},
        {"func_8006EBB0", {"speed", 2, 1, 1}},
        {"func_8002A750", {"shake", 0, 2, 0}},
        {"func_800583F8", {"stagger", 0, 2, 0}},
        {"func_80058628", {"rock", 0, 3, 0}},
        {"func_8006EC50", {"fly", 1, 5, 0x7}},
        {"func_80042934", {"effect", 0, 1, 0}},
        {"func_8002A820", {"side", 0, 1, 0}},
        {"func_80004FE4", {"voice", 0, 1, 0}},
        {"func_80005810", {"opp", 0, 1, 0}},
        {"func_8000F910", {"anim", 0, 2, 0}},
        {"func_8000DB98", {"play", 0, 1, 0}},
        {"func_8000D98C", {"recoil", 0, 2, 0}},
        {"func_8000D12C", {"end", 0, 1, 0}},
        {"func_8000E0C0", {"frames", 0, 2, 0}},
        {"func_8000DAC4", {"set1", 0, 2, 0}},
        {"func_8005A88C", {"sleep", 0, 1, 0}},
        {"func_800587FC", {"getup", 0, 1, 0}},
        {"func_80058C78", {"bounce", 0, 2, 0}},
        {"func_8006D674", {"jolt", 1, 4, 0}},
        {"func_8006D730", {"reset", 0, 2, 0x2}},
        {"func_8006D824", {"damage", 0, 1, 0}},
        {"func_80055154", {"index", 0, 1, 0}},
        {"func_8004C13C", {"control", 0, 0, 0}},
        {"func_8000D408", {"show", 0, 0, 0}},
        {"process_exec", {"exec", 0, 0, 0}},
    };
    static const char* const questions[] = {"func_8006D038", "func_8006CD44", "func_8003E07C", "func_8006CE9C"};
    Trace out;
    for (const FakeCall& f : fakes().calls) {
        bool question = false;
        for (const char* q : questions) {
            question = question || f.name == q;
        }
        if (question) {
            continue;
        }
        const auto form = forms.find(f.name);
        if (form == forms.end()) {
            // A function without a form still leaves its bare name, so an unexpected call shows up
            // in a comparison instead of vanishing.
            out.push_back(f.name);
            continue;
        }
        // first + count must not exceed these six entries; "fly" with 1 + 5 uses the last one.
        const uint32_t v[6] = {f.a[0], f.a[1], f.a[2], f.a[3], f.stack[0], f.stack[1]};
        std::string line = form->second.label;
        for (int i = 0; i < form->second.count; ++i) {
            char text[16];
            snprintf(text, sizeof text, (form->second.hex >> i) & 1 ? " %X" : " %u", v[form->second.first + i]);
            line += text;
        }
        out.push_back(line);
    }
    return out;
}

}  // namespace kit
