#pragma once
// The effect routines' unit-test fixture: the running effect process, its
// inherited source object, the particle object that the creation makes,
// and the entries of the processes spawned.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "call.h"
#include "fakes.h"
#include "records.h"

namespace effects_test {

inline constexpr uint32_t kProc = 0x8012D328;
inline constexpr uint32_t kChild = 0x8012D778;
inline constexpr uint32_t kSource = 0x8014C3F0;
inline constexpr uint32_t kParticle = 0x8014C460;

class EffectTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::fakes().reset();
        m.w(kit::addr::kProcessCurrent) = kProc;
        m.w(kProc + 0x418) = kSource;
    }
    // The entries of the processes created, in order.
    static std::vector<uint32_t> spawned() {
        std::vector<uint32_t> out;
        for (const kit::FakeCall& k : kit::fakes().calls_of("func_8005A380")) {
            out.push_back(k.a[1]);
        }
        return out;
    }
    static size_t spawned(uint32_t entry) {
        const std::vector<uint32_t> all = spawned();
        return size_t(std::count(all.begin(), all.end(), entry));
    }
    kit::GameMemory m;
    kit::Caller c{m};
};

}  // namespace effects_test

// The particle object's creation as a fake: the process's own object
// becomes the particle.
#define ZRV_FAKE_PARTICLE_CREATION(name)                                        \
    extern "C" void name(uint8_t* rdram, zrv_context* ctx) {                    \
        ::kit::fakes().enter(#name, rdram, ctx);                                \
        zrv::mem_wu(rdram, ::effects_test::kProc + 0x418) = ::effects_test::kParticle; \
        ::kit::fakes().leave(#name, ctx);                                       \
    }
