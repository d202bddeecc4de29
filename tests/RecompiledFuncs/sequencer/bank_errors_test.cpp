// The bank loader's errors: a short read reports code 2 to the registered
// callback, the routine answers 0, and every counted open is closed again.
// The game's stream never fails to open or seek (its open answers the one
// stream record, its seek 0), so codes 1 and 3 do not arise.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "game_memory.h"
#include "recompiled/funcs.h"
#include "zrv/overlays.h"

using namespace kit;

ZRV_FAKE(func_8008F58C)
ZRV_FAKE(func_8008F5F4)
ZRV_FAKE(func_8008F5A0)
ZRV_FAKE(func_8008F63C)
ZRV_FAKE(func_8008F354)
ZRV_FAKE(error_callback)

namespace {

constexpr uint32_t kDescriptor = 0x80400000, kDirectory = 0x80401000, kCallback = 0x80370E00;

TEST(BankErrors, AShortReadReportsCode2AndAnswers0) {
    GameMemory m;
    Caller c{m};
    zrv::overlays::add_loaded_function(int32_t(kCallback), error_callback);
    m.w(kDescriptor + 0x0C) = 0x80400100;
    for (bool header_only : {true, false}) {
        fakes().reset();
        m.w(0x802B25BC) = 0;
        fakes().script("func_8008F5A0", {31});
        c.call(func_80093028, {kCallback, 0x1234});
        const uint32_t v0 = header_only ? c.call(func_80093550, {kDescriptor, 0xAA7070})
                                        : c.call(func_80093614, {kDescriptor, 0xAA7070, 0, kDirectory});
        EXPECT_EQ(v0, 0u);
        const auto reports = fakes().calls_of("error_callback");
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].a[0], 0x1234u);
        EXPECT_EQ(reports[0].a[1], 2u);
        EXPECT_EQ(m.w(0x802B25BC), 0u) << "the counted open is closed";
        EXPECT_EQ(fakes().calls_of("func_8008F63C").size(), 1u);
    }
    EXPECT_EQ(m.w(0x802B25D0), 0u);
    // A null descriptor answers 0 without touching the stream.
    fakes().reset();
    EXPECT_EQ(c.call(func_80093614, {0, 0xAA7070, 0, kDirectory}), 0u);
    EXPECT_TRUE(fakes().calls.empty());
}

TEST(BankErrors, FailedEntryReadLeavesTheEntryNotLoaded) {
    GameMemory m;
    Caller c{m};
    fakes().reset();
    m.w(kDescriptor + 0x0C) = 0x80400100;
    m.w(0x802B25BC) = 0;
    m.w(0x800F7B68) = 8;
    // Header: 1 entry, directory of 16 bytes.
    fakes().script("func_8008F5A0", {32, 16, 3});
    fakes().on("func_8008F5A0", [&](uint8_t*, zrv_context* ctx) {
        if (uint32_t(ctx->r4) == 0x802B2590) {
            m.w(0x802B2590 + 0x0C) = 0x00010000;
            m.w(0x802B2590 + 0x10) = 0;
            m.w(0x802B2590 + 0x18) = 16;
        } else if (uint32_t(ctx->r4) == kDirectory) {
            m.w(kDirectory) = 0x00010000;  // one track, stored
            m.w(kDirectory + 4) = 40;
            m.w(kDirectory + 8) = 0;
            m.w(kDirectory + 12) = 0;
        }
    });
    ASSERT_EQ(c.call(func_80093614, {kDescriptor, 0xAA7070, 0, kDirectory}), 16u);
    EXPECT_EQ(c.call(func_800938B4, {0, 0x80500000}), 0u);
    EXPECT_EQ(m.w(kDirectory + 12), 0u) << "the short read leaves the entry not loaded";
    EXPECT_EQ(m.w(0x802B25BC), 0u);
}

}  // namespace
