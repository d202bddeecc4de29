// Sliding number banners: the number capped at 99, one or two digits, the
// edge each banner enters from, the replacement of an old pair, and the
// slide with its removal of each object once.
#include <gtest/gtest.h>

#include <set>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// Follows sliding number banners from their objects to their removal. The process record ties the
// steps together: it holds the side, the speed and the panel, ones and tens objects, which one
// routine stores and the next reads. func_8002D098 clears an old pair, starts a second process at
// func_8002D188 and goes on in the slide at func_8002D5A4; the tests enter these routines
// separately and call the builder func_8002D25C directly. Objects come from a real free list, so
// the panel and digits are distinct records whose positions and speeds can be compared.
ZRV_FAKE(func_8005A570)
ZRV_FAKE(func_8006D45C)
ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_80080538)
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_8000E61C)
ZRV_FAKE(func_80002C14)
ZRV_FAKE(func_80002AD8)
ZRV_FAKE(func_80001730)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE_NORETURN(process_exec)

// A display object as its text makes it: the first free object, its frame
// and size from the frame record, made the current object.
extern "C" void func_8006DBC8(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8006DBC8", rdram, ctx);
    const uint32_t frame = uint32_t(ctx->r4), param = uint32_t(ctx->r5);
    // Takes the head of the free list, which must not be empty. The link is the object's first
    // word, so the list head has to move on before the loop below clears the object.
    const uint32_t o = zrv::mem_wu(rdram, addr::kObjectFreeList);
    zrv::mem_wu(rdram, addr::kObjectFreeList) = zrv::mem_wu(rdram, o);
    for (uint32_t i = 0; i < 0x70; ++i) {
        zrv::mem_bu(rdram, o + i) = 0;
    }
    zrv::mem_wu(rdram, o + 0x3C) = frame;
    zrv::mem_wu(rdram, o + 0x5C) = param;
    // One word copy carries both halfwords of the frame's size, height and width.
    zrv::mem_wu(rdram, o + 0x48) = zrv::mem_wu(rdram, frame + 4);
    zrv::mem_wu(rdram, zrv::mem_wu(rdram, addr::kProcessCurrent) + proc::kOwner) = o;
    fakes().leave("func_8006DBC8", ctx);
    ctx->r2 = sx(o);
}

namespace {

const uint32_t kProc = process_record(8);
constexpr uint32_t kDigitFrame = 0x800F0808;

class NumberBanners : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kProc;
        std::vector<uint32_t> objects;
        for (uint32_t i = 0; i < 20; ++i) {
            objects.push_back(object_record(i));
        }
        // Rebuilds the list for each case, since the objects taken by the case before are not
        // returned to it.
        write_object_list(m, addr::kObjectFreeList, objects);
        m.w(0x800A1894) = 0x80400000;
        for (uint32_t d = 0; d < 10; ++d) {
            // The glyph pointers for digits 0 to 9 start at offset 0x3C of the block, so digit 4
            // gives 0x80410040.
            m.w(0x80400000 + 0x3C + 4 * d) = 0x80410000 + 0x10 * d;
        }
        m.hu(kDigitFrame + 4) = 16;  // height, width
        m.hu(kDigitFrame + 6) = 30;
        m.hu(0x800F0818 + 4) = 16;
        m.hu(0x800F0818 + 6) = 30;
    }
    // The side is passed through the process record, not as an argument. The number is the fifth
    // argument and so goes separately, after the four register arguments.
    void build(uint32_t side, uint32_t number) {
        m.w(kProc + 0x3CC) = side;
        c.call(func_8002D25C, {0, 90, kDigitFrame, 1}, {number});
    }
    uint32_t panel() const { return m.w(kProc + 0x418); }
    uint32_t ones() const { return m.w(kProc + 0x41C); }
    // This field has two uses: func_8002D098 finds the number in it, and after the build it holds
    // the tens object.
    uint32_t tens() const { return m.w(kProc + 0x440); }
    uint32_t glyph_of(uint32_t object) const { return m.w(object + 0x54); }
    GameMemory m;
    Caller c{m};
};

TEST_F(NumberBanners, NumbersAreCappedAndEnterFromTheirEdge) {
    struct Case {
        uint32_t side, number;
        int16_t panel_x;
        int32_t speed;
        uint32_t tens_digit, ones_digit;  // 10: no tens object
    } cases[] = {
        {1, 150, 319, -0xC6666, 9, 9}, {2, 42, -30, 0xC6666, 4, 2}, {1, 7, 319, -0xC6666, 10, 7},
        {2, 0x10005, -30, 0xC6666, 10, 5},  // the number as 16 bits
    };
    for (const Case& k : cases) {
        SetUp();
        build(k.side, k.number);
        EXPECT_EQ(m.h(panel() + 0x14), k.panel_x) << k.number;
        EXPECT_EQ(m.w(kProc + 0x42C), uint32_t(k.speed));
        EXPECT_EQ(glyph_of(ones()), 0x80410000 + 0x10 * k.ones_digit) << k.number;
        EXPECT_EQ(m.h(ones() + 0x14), k.panel_x - 30 - 1);
        const size_t inserted = fakes().calls_of("func_8000126C").size();
        if (k.tens_digit == 10) {
            // With one digit the tens field repeats the ones object, so code that walks the three
            // fields meets the same object twice.
            EXPECT_EQ(tens(), ones());
            EXPECT_EQ(inserted, 2u);
        } else {
            EXPECT_EQ(glyph_of(tens()), 0x80410000 + 0x10 * k.tens_digit);
            EXPECT_EQ(m.h(tens() + 0x14), k.panel_x - 31 - 30);
            EXPECT_EQ(inserted, 3u);
        }
        for (uint32_t o : {panel(), ones(), tens()}) {
            EXPECT_EQ(m.hu(o + 0x30), 279);
            EXPECT_EQ(m.w(o + 0x0C), uint32_t(k.speed));
            EXPECT_EQ(m.w(o + 0x04), uint32_t(k.speed));
            EXPECT_EQ(m.w(o + 0x24) & 1, 1u);
        }
        EXPECT_EQ(fakes().calls_of("func_80002AD8")[0].a[0], 0x800B8E7Cu);
        const auto frames = fakes().calls_of("func_8000E61C");  // the glyph shown on each digit
        ASSERT_EQ(frames.size(), k.tens_digit == 10 ? 1u : 2u);
        // The ones digit gets its glyph last, so the last call belongs to it with one digit or
        // two.
        EXPECT_EQ(frames.back().a[1], glyph_of(ones()));
    }
}

TEST_F(NumberBanners, ANewPairReplacesTheOldOne) {
    // Stands for an old panel. Record 30 is outside the 20 free objects, so it cannot be handed
    // out again as a new one.
    m.w(kProc + 0x418) = object_record(30);
    m.hu(object_record(30) + 0x30) = 2;
    m.w(kProc + 0x440) = 12;
    fakes().script("func_8005A380", {process_record(9)});
    c.prepare();
    EXPECT_THROW(func_8002D098(m.rdram(), &c.ctx()), GuestExit);
    const std::vector<std::string> names = fakes().names();
    ASSERT_GE(names.size(), 4u);
    EXPECT_EQ((std::vector<std::string>(names.begin(), names.begin() + 4)),
              (std::vector<std::string>{"func_8005A570", "func_8006D45C", "func_8005A380", "func_8005A88C"}));
    EXPECT_EQ(fakes().calls[0].a[0], 279u);
    EXPECT_EQ(fakes().calls[2].a[1], 0x8002D188u);
    // The second process gets its side written into its own record before it runs.
    EXPECT_EQ(m.w(process_record(9) + 0x3CC), 2u);
    EXPECT_EQ(m.hu(kProc + 0x40C), 279);
    EXPECT_EQ(fakes().ticks, 10u);
    // The number was 12, so the tens digit is 1 and its glyph is the second in the table.
    EXPECT_EQ(glyph_of(tens()), 0x80410000u + 0x10);
    EXPECT_EQ(m.w(kProc + 0x08), 0x8002D5A4u);
    EXPECT_EQ(fakes().names().back(), "process_exec");
    // Clears the record of the first run, so the list of names below shows just the run that ends
    // at once.
    fakes().reset();
    m.hu(0x80169FA8) = 1;
    c.prepare();
    EXPECT_THROW(func_8002D098(m.rdram(), &c.ctx()), GuestExit);
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_8005A69C"}));
}

TEST_F(NumberBanners, TheSecondBannerMovesRightUnlessFromSide2) {
    for (uint32_t side : {1u, 2u}) {
        SetUp();
        m.w(kProc + 0x3CC) = side;
        m.w(kProc + 0x444) = 3;
        c.prepare();
        EXPECT_THROW(func_8002D188(m.rdram(), &c.ctx()), GuestExit);
        // From side 1 the second banner starts 38 further right, at 357; from side 2 it starts at
        // -30 like the first. Its digit gap is 7 instead of 1, so the ones digit of side 1 sits at
        // 320.
        EXPECT_EQ(m.h(panel() + 0x14), side == 2 ? -30 : 319 + 38);
        EXPECT_EQ(m.h(ones() + 0x14), (side == 2 ? -30 : 319 + 38) - 30 - 7);
        EXPECT_EQ(m.h(panel() + 0x18), 77);
    }
}

TEST_F(NumberBanners, TheSlideSlowsStopsLeavesAndRemovesEachObjectOnce) {
    for (uint32_t number : {7u, 42u}) {
        SetUp();
        build(1, number);
        // Drops the calls made while building, so the ticks and removals counted below belong to
        // the slide.
        fakes().reset();
        std::vector<int32_t> speeds;
        fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) { speeds.push_back(int32_t(m.w(panel() + 0x0C))); });
        c.prepare();
        EXPECT_THROW(func_8002D5A4(m.rdram(), &c.ctx()), GuestExit);
        EXPECT_EQ(fakes().ticks, 31u + 2 + 75 + 10);
        int32_t v = -0xC6666;
        for (int i = 0; i < 31; ++i) {
            ASSERT_EQ(speeds[size_t(i)], v) << i;
            // An eighth of the speed goes each tick. The shift rounds a negative value down:
            // -812646 >> 3 is -101581, so the next speed is -711065. The expected values must
            // round the same way to match exactly.
            v -= v >> 3;
        }
        EXPECT_EQ(speeds[31], v);
        EXPECT_EQ(speeds[32], 0);
        // After the stop the banner leaves at the full entry speed with the sign turned round,
        // back to the edge it came from.
        EXPECT_EQ(speeds[33], 0xC6666);
        EXPECT_EQ(m.w(ones() + 0x0C), 0xC6666u);
        std::set<uint32_t> removed;
        for (const FakeCall& f : fakes().calls_of("func_80001730")) {
            // The insert fails for an address already in the set, which catches a second removal
            // of the ones object through the tens field when the number is 7.
            EXPECT_TRUE(removed.insert(f.a[0]).second);
            EXPECT_EQ(f.a[1], 0x80156A70u);
        }
        EXPECT_EQ(removed.size(), number < 10 ? 2u : 3u);
    }
}

}  // namespace
