// Sliding text lines: a block printed with alternating sides and speeds,
// and the line process stopping a line at x 284 from either side, waiting
// on a still line and ending at once without one.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

ZRV_FAKE(func_8005A380)
ZRV_FAKE_NORETURN(func_8005A69C)

namespace {

constexpr uint32_t kMain = 0x80156A70, kText = 0x80156A78, kHold = 0x802575F4, kTextY = 0x80169C7E;
const uint32_t kProc = process_record(2), kLineProc = process_record(5);
uint32_t g_next_glyph = 0;
GameMemory* g_m = nullptr;

// A printer puts two glyphs of the string in the text list, the second 8 to
// the right of x, and leaves the printer's y 12 below y.
void print(uint8_t*, zrv_context* ctx) {
    const uint32_t x = uint32_t(ctx->r5), y = uint32_t(ctx->r6);
    const uint32_t a = object_record(g_next_glyph++), b = object_record(g_next_glyph++);
    write_object_list(*g_m, kText, {a, b});
    g_m->h(a + 0x14) = int16_t(x);
    g_m->h(b + 0x14) = int16_t(x + 8);
    g_m->h(kTextY) = int16_t(y + 12);
}

}  // namespace

#define PRINTER(name)                                       \
    extern "C" void name(uint8_t* rdram, zrv_context* ctx) { \
        fakes().enter(#name, rdram, ctx);                    \
        print(rdram, ctx);                                   \
        fakes().leave(#name, ctx);                           \
    }
PRINTER(func_80004448)
PRINTER(func_800044A4)
PRINTER(func_80004500)

// One tick moves every object of the main list by its x velocity.
extern "C" void func_8005A88C(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8005A88C", rdram, ctx);
    for (uint32_t o : g_m->list(kMain)) {
        g_m->w(o + 0x14) += g_m->w(o + 0x0C);
    }
    if (++fakes().ticks > 1000) {
        throw TickBudgetExceeded{fakes().ticks};
    }
    fakes().leave("func_8005A88C", ctx);
}

namespace {

class SlidingText : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        g_m = &m;
        g_next_glyph = 10;
        m.w(addr::kProcessCurrent) = kProc;
    }
    uint32_t write_text(uint32_t at, const std::vector<std::string>& lines) {
        uint32_t p = at;
        for (const std::string& s : lines) {
            for (char ch : s) {
                m.bu(p++) = uint8_t(ch);
            }
            m.bu(p++) = 0;
        }
        m.bu(p) = 0xFF;
        return at;
    }
    // Glyphs of line n at the given x with a velocity, in the main list.
    void write_line(uint16_t n, std::vector<int16_t> xs, int32_t velocity) {
        std::vector<uint32_t> objects = m.list(kMain);
        for (int16_t x : xs) {
            const uint32_t o = object_record(g_next_glyph++);
            m.hu(o + 0x30) = n;
            m.h(o + 0x14) = x;
            m.w(o + 0x0C) = uint32_t(velocity);
            objects.push_back(o);
        }
        write_object_list(m, kMain, objects);
    }
    void run_line(uint16_t n) {
        m.w(kProc + 0x444) = n;
        EXPECT_THROW(c.call(func_80071074), GuestExit);
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(SlidingText, ABlockAlternatesSidesAndJoinsTheMainList) {
    const uint32_t old = object_record(1);
    write_object_list(m, kMain, {old});
    fakes().script("func_8005A380", {kLineProc, kLineProc + 0x450, kLineProc + 0x8A0});
    c.call(func_80071284, {write_text(0x80300000, {"AB", "CD", "EF"}), 13});

    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_80004448", "func_8005A380", "func_80004500",
                                                         "func_8005A380", "func_800044A4", "func_8005A380"}));
    // x 220, 320, 0; each y 2 above the printer's y after the line before.
    const uint32_t xs[] = {220, 320, 0}, ys[] = {13, 23, 33};
    const char* printers[] = {"func_80004448", "func_80004500", "func_800044A4"};
    for (int i = 0; i < 3; ++i) {
        const FakeCall p = fakes().calls_of(printers[i])[0];
        EXPECT_EQ(p.a[1], xs[i]) << i;
        EXPECT_EQ(p.a[2], ys[i]) << i;
    }
    EXPECT_EQ(fakes().calls_of("func_80004500")[0].a[0], 0x80300003u);
    const auto list = m.list(kMain);
    ASSERT_EQ(list.size(), 7u);
    EXPECT_EQ(list[0], old);
    const uint16_t kinds[] = {2560, 2561, 2562};
    const int32_t speeds[] = {0, -0x30000, 0x40000};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(m.hu(list[1 + i] + 0x30), kinds[i / 2]) << i;
        EXPECT_EQ(int32_t(m.w(list[1 + i] + 0x0C)), speeds[i / 2]) << i;
        EXPECT_EQ(m.hu(list[1 + i] + 0x1C), 100) << i;
    }
    for (uint32_t k = 0; k < 3; ++k) {
        const FakeCall s = fakes().calls_of("func_8005A380")[k];
        EXPECT_EQ(s.a[0], 12u);
        EXPECT_EQ(s.a[1], 0x80071074u);
        EXPECT_EQ(m.w(kLineProc + 0x450 * k + 0x444), kinds[k]);
    }
    EXPECT_EQ(m.w(kText), 0u);
    EXPECT_EQ(m.hu(kHold), 0);
}

TEST_F(SlidingText, ALineStopsWithItsRightmostGlyphAt284) {
    struct Case {
        const char* name;
        std::vector<int16_t> xs;
        int32_t velocity;
        uint64_t ticks;
        std::vector<int16_t> end;
    };
    const Case cases[] = {
        // 278 -> 282 -> 286: overshoots by 2 and is moved back.
        {"from the left", {270, 278}, 0x40000, 2, {276, 284}},
        // 300 - 3k is below 285 first at 282.
        {"from the right", {290, 300}, -0x30000, 6, {274, 284}},
    };
    for (const Case& k : cases) {
        SetUp();
        write_object_list(m, kMain, {});
        write_line(2561, k.xs, k.velocity);
        write_line(2562, {500}, 0x40000);  // another line, not touched
        run_line(2561);
        const auto list = m.list(kMain);
        EXPECT_EQ(fakes().ticks, k.ticks) << k.name;
        for (size_t i = 0; i < k.end.size(); ++i) {
            EXPECT_EQ(m.h(list[i] + 0x14), k.end[i]) << k.name << i;
            EXPECT_EQ(m.w(list[i] + 0x0C), 0u) << k.name << i;
        }
        EXPECT_EQ(m.w(list[2] + 0x0C), 0x40000u) << k.name;
    }
}

TEST_F(SlidingText, AStillLineWaitsAndNoLineEndsAtOnce) {
    write_object_list(m, kMain, {});
    write_line(2560, {220, 228}, 0);
    m.w(kProc + 0x444) = 2560;
    EXPECT_THROW(c.call(func_80071074), TickBudgetExceeded);

    SetUp();
    run_line(2563);
    EXPECT_EQ(fakes().ticks, 0u);
}

}  // namespace
