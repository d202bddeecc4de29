#pragma once
// A fighter and its opponent as the fighter routines see them: the
// fighter's process current with its object, the opponent's words both
// ways, an animation base and the floor line; and readers of the calls
// the routines make most (process starts, helper numbers, the words a
// restart leaves in the block).
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "call.h"
#include "fakes.h"
#include "game_memory.h"
#include "records.h"

namespace kit::routines {

inline constexpr uint32_t kProc = 0x8012D328;
inline constexpr uint32_t kOppProc = kProc + 0x450;
inline constexpr uint32_t kChild = kProc + 2 * 0x450;
inline constexpr uint32_t kObj = 0x80390000;
inline constexpr uint32_t kOppObj = 0x80390100;
inline constexpr uint32_t kMade = 0x80390200;  // objects the makers hand out, 0x100 apart
inline constexpr uint32_t kBase = 0x80400000;
inline constexpr uint32_t kScript = 0x80410000;
inline constexpr uint32_t kFloorY = 0x802576CE;
inline constexpr uint32_t kViewX = 0x8015D6D8;
inline constexpr uint32_t kViewY = 0x8015D690;
inline constexpr uint32_t kCurrent = 0x8014C31C;
inline constexpr uint32_t kBlockRa = 0x008;

class RoutineTest : public testing::Test {
protected:
    void SetUp() override { reset(); }

    void reset() {
        fakes().reset();
        m.w(kCurrent) = kProc;
        m.w(kProc + 0x418) = kObj;
        m.w(kProc + 0x3BC) = kOppObj;
        m.w(kProc + 0x3C0) = kOppProc;
        m.w(kOppProc + 0x418) = kOppObj;
        m.w(kOppProc + 0x3BC) = kObj;
        m.w(kOppProc + 0x3C0) = kProc;
        m.w(kObj + 0x58) = kBase;
        m.w(kOppObj + 0x58) = kBase + 0x1000;
        m.w(kProc + 0x41C) = kScript;
        m.h(kFloorY) = 200;
        // Selecting an animation puts the script position at kScript.
        fakes().on("func_8000F910", [this](uint8_t*, zrv_context*) { m.w(m.w(kCurrent) + 0x41C) = kScript; });
    }

    // The (id, entry) of every process start, in order.
    std::vector<std::pair<uint32_t, uint32_t>> starts() const {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (const FakeCall& c : fakes().calls_of("func_8005A380")) {
            out.emplace_back(c.a[0] & 0xFFFF, c.a[1]);
        }
        return out;
    }
    // The helper numbers of every func_8002A820 call, in order.
    std::vector<uint32_t> helpers() const {
        std::vector<uint32_t> out;
        for (const FakeCall& c : fakes().calls_of("func_8002A820")) {
            out.push_back(c.a[0]);
        }
        return out;
    }
    // The a1 (routine) of every reaction started with func_8006D730.
    std::vector<uint32_t> reactions() const {
        std::vector<uint32_t> out;
        for (const FakeCall& c : fakes().calls_of("func_8006D730")) {
            out.push_back(c.a[1]);
        }
        return out;
    }
    // The routine a restart of the current process left in its block.
    uint32_t restarted_at() const { return m.w(m.w(kCurrent) + kBlockRa); }

    // Each sleep moves every object in `moving` by its speeds (16.16).
    void move_on_sleep(std::vector<uint32_t> moving) {
        fakes().on("func_8005A88C", [this, moving](uint8_t*, zrv_context* ctx) {
            const uint32_t n = uint32_t(ctx->r4) & 0xFFFF;
            for (uint32_t o : moving) {
                for (uint32_t i = 0; i < n; ++i) {
                    m.w(o + 0x14) = m.w(o + 0x14) + m.w(o + 0x0C);
                    m.w(o + 0x18) = m.w(o + 0x18) + m.w(o + 0x10);
                }
            }
        });
    }

    // func_8006DBC8 as its own text says: a new object (kMade, kMade + 0x100,
    // ...) with the base words it was given, made the process's object.
    void hand_out_objects() {
        made_ = 0;
        fakes().on("func_8006DBC8", [this](uint8_t*, zrv_context* ctx) {
            const uint32_t o = kMade + 0x100 * made_++;
            m.w(o + 0x58) = uint32_t(ctx->r6);
            m.w(o + 0x5C) = uint32_t(ctx->r5);
            m.w(m.w(kCurrent) + 0x418) = o;
            fakes().script("func_8006DBC8", {o});
        });
    }

    GameMemory m;
    Caller c{m};
    uint32_t made_ = 0;
};

}  // namespace kit::routines
