#pragma once
// The shot moves' unit fixture: the current process with its own object,
// the opponent and its process, the screen, a move table, and a sleep that
// lets the main loop's mover step every object it was told of. Fakes of
// the edges, turns and moves follow their own texts.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"
#include "zrv/overlays.h"

namespace shots {

using namespace kit;

inline constexpr uint32_t kProc = 0x8012D328 + 4 * 0x450;
inline constexpr uint32_t kOpponentProc = 0x8012D328 + 1 * 0x450;
inline constexpr uint32_t kChild = 0x8012D328 + 7 * 0x450;
inline constexpr uint32_t kOwn = 0x80390000;
inline constexpr uint32_t kOpponent = 0x80391000;
inline constexpr uint32_t kMade = 0x80392000;
inline constexpr uint32_t kFrame = 0x80393000;
inline constexpr int16_t kLeft = 100;  // the screen: x 100 to 419
inline constexpr uint32_t kGuardFlag = 0x8014C3B8;

// The calls (1-based) of the box test and of the move test that hit; all
// others miss.
inline std::set<size_t> g_box_hits, g_move_hits;

class ShotTest : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        g_box_hits.clear();
        g_move_hits.clear();
        m.w(addr::kProcessCurrent) = kProc;
        m.w(kProc + 0x418) = kOwn;
        m.w(kProc + 0x3BC) = kOpponent;
        m.w(kProc + 0x3C0) = kOpponentProc;
        m.w(kOpponentProc + 0x418) = kOpponent;
        m.w(kOpponentProc + 0x3BC) = kOwn;
        m.w(kOpponentProc + 0x3C0) = kProc;
        m.h(0x8015D6D8) = kLeft;
        m.hu(kGuardFlag) = 0;
        m.hu(kOpponent + 0x38) = 5;
        m.hu(kOwn + 0x38) = 5;
        m.w(0x800AFDB0 + 4 * 5) = 0x80384000;  // character 5's moves
        for (uint32_t o : {kOwn, kOpponent, kMade}) {
            m.w(o + 0x3C) = kFrame;
        }
        m.h(kFrame + 14) = 0;
        m.h(kFrame + 6) = 20;
        fakes().script("func_8005A380", {kChild, kChild, kChild});
        fakes().on("func_8005A88C", [this](uint8_t*, zrv_context*) {
            for (uint32_t o : moving) {
                m.w(o + 0x14) = m.w(o + 0x14) + m.w(o + 0x0C);
                m.w(o + 0x18) = m.w(o + 0x18) + m.w(o + 0x10);
            }
            on_tick();
        });
    }
    // Runs a routine that ends in a never-returning fake: its name.
    std::string run_to_end(zrv_func_t* f, std::initializer_list<uint32_t> args = {}) {
        c.prepare(args);
        try {
            f(m.rdram(), &c.ctx());
        } catch (const GuestExit& e) {
            return e.name;
        }
        return "returned";
    }
    std::vector<uint32_t> sleeps() const {
        std::vector<uint32_t> out;
        for (const FakeCall& k : fakes().calls_of("func_8005A88C")) out.push_back(k.a[0]);
        return out;
    }
    size_t count(const char* name) const { return fakes().calls_of(name).size(); }
    void place(uint32_t o, int16_t x, int16_t y = 150) {
        m.w(o + 0x14) = uint32_t(int32_t(x) << 16);
        m.w(o + 0x18) = uint32_t(int32_t(y) << 16);
    }

    GameMemory m;
    Caller c{m};
    std::vector<uint32_t> moving;  // objects the mover steps each tick
    // Runs during each wait, before the wait's ticks are counted.
    std::function<void()> on_tick = [] {};
};

}  // namespace shots

// Faked callees shared by the shot tests, as their own texts have them:
// moves in the facing direction, turns that flip the mirrored bit, edges
// from the frame header, an object put on another (position and facing),
// the own object put on the opponent's.
#define SHOT_TEST_FAKES()                                                                          \
    extern "C" void func_8000DD3C(uint8_t* rdram, zrv_context* ctx) {                              \
        ::kit::fakes().enter("func_8000DD3C", rdram, ctx);                                         \
        const uint32_t o = uint32_t(ctx->r4);                                                      \
        int32_t dx = int16_t(ctx->r5);                                                             \
        if (zrv::mem_hu(rdram, o + 0x50) & 0x10) dx = -dx;                                         \
        zrv::mem_h(rdram, o + 0x14) = int16_t(zrv::mem_h(rdram, o + 0x14) + dx);                   \
        zrv::mem_h(rdram, o + 0x18) = int16_t(zrv::mem_h(rdram, o + 0x18) + int16_t(ctx->r6));     \
        ::kit::fakes().leave("func_8000DD3C", ctx);                                                \
    }                                                                                              \
    extern "C" void func_8000E374(uint8_t* rdram, zrv_context* ctx) {                              \
        ::kit::fakes().enter("func_8000E374", rdram, ctx);                                         \
        zrv::mem_hu(rdram, uint32_t(ctx->r4) + 0x50) ^= 0x10;                                      \
        ::kit::fakes().leave("func_8000E374", ctx);                                                \
    }                                                                                              \
    extern "C" void func_8000DEE4(uint8_t* rdram, zrv_context* ctx) {                              \
        ::kit::fakes().enter("func_8000DEE4", rdram, ctx);                                         \
        const int16_t x = zrv::mem_h(rdram, uint32_t(ctx->r4) + 0x14);                             \
        ::kit::fakes().leave("func_8000DEE4", ctx);                                                \
        ctx->r2 = gpr(int64_t(x));                                                                 \
    }                                                                                              \
    extern "C" void func_8000DF14(uint8_t* rdram, zrv_context* ctx) {                              \
        ::kit::fakes().enter("func_8000DF14", rdram, ctx);                                         \
        const int16_t x = zrv::mem_h(rdram, uint32_t(ctx->r4) + 0x14);                             \
        ::kit::fakes().leave("func_8000DF14", ctx);                                                \
        ctx->r2 = gpr(int64_t(x + 20));                                                            \
    }                                                                                              \
    extern "C" void func_8000DD94(uint8_t* rdram, zrv_context* ctx) {                              \
        ::kit::fakes().enter("func_8000DD94", rdram, ctx);                                         \
        const uint32_t s = uint32_t(ctx->r4), t = uint32_t(ctx->r5);                               \
        zrv::mem_wu(rdram, t + 0x14) = zrv::mem_wu(rdram, s + 0x14);                               \
        zrv::mem_wu(rdram, t + 0x18) = zrv::mem_wu(rdram, s + 0x18);                               \
        zrv::mem_hu(rdram, t + 0x50) = uint16_t((zrv::mem_hu(rdram, t + 0x50) & ~0x10) |            \
                                                (zrv::mem_hu(rdram, s + 0x50) & 0x10));            \
        ::kit::fakes().leave("func_8000DD94", ctx);                                                \
    }                                                                                              \
    extern "C" void func_8006D9E8(uint8_t* rdram, zrv_context* ctx) {                              \
        const uint32_t p = zrv::mem_wu(rdram, ::kit::addr::kProcessCurrent);                       \
        ctx->r4 = zrv::mem_wu(rdram, p + 0x3BC);                                                   \
        ctx->r5 = zrv::mem_wu(rdram, p + 0x418);                                                   \
        ::kit::fakes().enter("func_8006D9E8", rdram, ctx);                                         \
        func_8000DD94(rdram, ctx);                                                                 \
    }

// The hit tests: the box test func_8003E2A0 and the move test func_8003E620
// hit on the calls listed in g_box_hits and g_move_hits.
#define SHOT_HIT_FAKES()                                                                           \
    extern "C" void func_8003E2A0(uint8_t* rdram, zrv_context* ctx) {                              \
        ::kit::fakes().enter("func_8003E2A0", rdram, ctx);                                         \
        const size_t n = ::kit::fakes().calls_of("func_8003E2A0").size();                          \
        ::kit::fakes().leave("func_8003E2A0", ctx);                                                \
        ctx->r2 = ::shots::g_box_hits.count(n) ? 0x8000 : 0x4000;                                  \
    }                                                                                              \
    extern "C" void func_8003E620(uint8_t* rdram, zrv_context* ctx) {                              \
        ::kit::fakes().enter("func_8003E620", rdram, ctx);                                         \
        const size_t n = ::kit::fakes().calls_of("func_8003E620").size();                          \
        ::kit::fakes().leave("func_8003E620", ctx);                                                \
        ctx->r2 = ::shots::g_move_hits.count(n) ? 0x8000 : 0x4000;                                 \
    }
