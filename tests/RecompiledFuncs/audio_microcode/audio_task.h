#pragma once
// An audio task in guest memory, run through the runtime's task runner with
// the translated microcode and, over a second guest memory, through the
// scalar reference; the two results are compared byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "guest_memory_fixture.h"
#include "recompiled/aspMain.h"
#include "reference.h"
#include "synthetic_task.h"
#include "zrv/rsp.h"

namespace audio_test {

// A fresh guest memory of its own.
class Guest : private zrv::test::GuestMemory, public GuestView {
public:
    Guest() : GuestView{zrv::test::GuestMemory::rdram()} {}
    using GuestView::rdram;
};

inline zrv::rsp::RspUcodeFunc* asp_main_for(const guestos::OSTask*) { return aspMain; }

// DMEM address a of the runtime's image.
inline uint8_t dmem_at(uint32_t a) { return zrv::rsp::dmem[(a & 0xFFF) ^ 3]; }

// Runs the task through zrv::rsp::run_task with aspMain; DMEM's 0xF80-0xFBF
// start as `leftover`.
inline bool run_microcode(const GuestView& g, uint8_t leftover = 0) {
    std::memset(zrv::rsp::dmem, leftover, sizeof(zrv::rsp::dmem));
    zrv::rsp::set_callbacks({asp_main_for});
    return zrv::rsp::run_task(g.rdram(), reinterpret_cast<const guestos::OSTask*>(g.rdram() + kTask));
}

// The reference over the same start: returns its exit reason.
inline int run_reference(const GuestView& g, ref::Dmem& d, uint8_t leftover = 0) {
    std::memset(d.b, leftover, sizeof(d.b));
    for (uint32_t a = 0; a < 0xF80; a++) d.b[a] = g.b(kData + a);
    for (uint32_t a = 0; a < 0x40; a++) d.b[0xFC0 + a] = g.b(kTask + a);
    return ref::run(g.rdram(), d);
}

// Both runs of `task` agree on the guest bytes from kSamples up and on DMEM.
inline void expect_same_as_reference(const Task& task, uint8_t leftover = 0) {
    Guest a, b;
    task.write(a);
    task.write(b);
    ASSERT_TRUE(run_microcode(a, leftover));
    ref::Dmem d;
    ASSERT_EQ(run_reference(b, d, leftover), 1);
    for (uint32_t p = kSamples; p < kCheckedEnd; p++) {
        ASSERT_EQ(a.b(p), b.b(p)) << "guest byte 0x" << std::hex << p;
    }
    for (uint32_t x = 0; x < 0x1000; x++) {
        ASSERT_EQ(dmem_at(x), d.b[x]) << "DMEM byte 0x" << std::hex << x;
    }
}

}  // namespace audio_test
