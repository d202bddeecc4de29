// The command-list entries: each passes exactly its list to the runner;
// the fixed crouch command and the empty command processes.
#include <gtest/gtest.h>

#include <string>

#include "call.h"
#include "fakes.h"
#include "recompiled/funcs.h"

using namespace kit;

// Runs recompiled command entry points against faked callees and checks where each one ends up and
// with which arguments. A run goes from Caller::run_to_exit into the entry, and the name it
// returns is compared with that of one of the no-return fakes; the arguments are then read from
// the last record in the shared fakes() log. That log and the game memory outlive a single run, so
// the loops reset the fakes before each entry. The fixture writes the process and player words,
// and the crouch test adds pad bits and a scripted result.
ZRV_FAKE_NORETURN(func_8004BEB0)
ZRV_FAKE_NORETURN(func_8004FDDC)
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE(func_80050834)

namespace {

// Comes to 0x8012DBC8, the address the fixture stores as the current process.
constexpr uint32_t kCommand = 0x8012D328 + 0x8A0;
constexpr uint32_t kP1 = 0x80390000;
// Aligned to 2 bytes but not to 4, so the pad is written and read as a halfword.
constexpr uint32_t kPad = 0x8014C376;

}  // namespace

// The process's controller halfword AND a1 is non-zero.
extern "C" void func_8003E13C(uint8_t* rdram, zrv_context* ctx) {
    // Written by hand because its answer depends on memory: it follows the pointer at r4 + 0x3B8
    // and masks the halfword found there with r5. With pad 0x408C, a mask of 0x4000 leaves 0x4000
    // and gives 0x8000, while a mask of 0x0003 leaves nothing and gives 0x4000. Both answers are
    // non-zero, so a caller has to compare the value rather than test it for truth.
    fakes().enter("func_8003E13C", rdram, ctx);
    // Registers are cut to 32 bits to form the address, and 0xFFFF keeps stray high bits of r5 out
    // of the test.
    const uint32_t held = zrv::mem_hu(rdram, zrv::mem_wu(rdram, uint32_t(ctx->r4) + 0x3B8)) & uint32_t(ctx->r5) & 0xFFFF;
    fakes().leave("func_8003E13C", ctx);
    ctx->r2 = held != 0 ? 0x8000 : 0x4000;
}

namespace {

class ListEntries : public testing::Test {
protected:
    // Rewrites just these words and resets the fakes; anything else a test put in memory, such as
    // the pad halfword, stays until it is overwritten.
    void SetUp() override {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kCommand;
        m.w(kCommand + 0x418) = kP1;
        // Holds the address of the pad, not its bits: the func_8003E13C fake dereferences this
        // word.
        m.w(kCommand + 0x3B8) = kPad;
        m.w(addr::kPlayer1Object) = kP1;
        m.w(addr::kPlayer2Object) = 0x80391000;
    }
    GameMemory m;
    // Must stay declared after m, since it is initialised from it and members are built in
    // declaration order.
    Caller c{m};
};

TEST_F(ListEntries, EveryListEntryRunsItsList) {
    // Pairs each entry with the list address expected in its first argument. The three entries
    // that can take the fixed crouch command and the two empty ones are left out, as they have
    // their own tests below.
    const struct { zrv_func_t* entry; uint32_t list; } rows[] = {
    {func_8004C258, 0x800AB50C},
    {func_8004C27C, 0x800AB480},
    {func_8004C2A0, 0x800AB4B0},
    {func_8004C2C4, 0x800AB5C0},
    {func_8004C2E8, 0x800AB64C},
    {func_8004C30C, 0x800AB764},
    {func_8004C330, 0x800AB734},
    {func_8004C354, 0x800AB6A8},
    {func_8004C378, 0x800AB704},
    {func_8004C39C, 0x800AB5F0},
    {func_8004C3C0, 0x800AB998},
    {func_8004C3E4, 0x800AB938},
    {func_8004C408, 0x800AB968},
    {func_8004C42C, 0x800ABA54},
    {func_8004C450, 0x800AB9C8},
    {func_8004C474, 0x800ABAB0},
    {func_8004C498, 0x800ABA24},
    {func_8004C4BC, 0x800AB87C},
    {func_8004C4E0, 0x800AB908},
    {func_8004C504, 0x800AB794},
    {func_8004C528, 0x800AB820},
    {func_8004C54C, 0x800AB7C4},
    {func_8004C570, 0x800AB8D8},
    {func_8004C594, 0x800AC018},
    {func_8004C5B8, 0x800AC12C},
    {func_8004C5DC, 0x800AC074},
    {func_8004C600, 0x800AC0A4},
    {func_8004C624, 0x800AC18C},
    {func_8004C648, 0x800AC15C},
    {func_8004C66C, 0x800AC1E8},
    {func_8004C690, 0x800ABCA4},
    {func_8004C6B4, 0x800ABD5C},
    {func_8004C6D8, 0x800ABDE8},
    {func_8004C6FC, 0x800ABDB8},
    {func_8004C720, 0x800ABC74},
    {func_8004C744, 0x800AC58C},
    {func_8004C768, 0x800AC728},
    {func_8004C78C, 0x800AC614},
    {func_8004C7B0, 0x800AC69C},
    {func_8004C7D4, 0x800AC6CC},
    {func_8004C7F8, 0x800AC758},
    {func_8004C81C, 0x800AC788},
    {func_8004C840, 0x800AC810},
    {func_8004C864, 0x800AC898},
    {func_8004C888, 0x800AC920},
    {func_8004C8AC, 0x800ACA5C},
    {func_8004C8D0, 0x800AC9A8},
    {func_8004C8F4, 0x800ACED4},
    {func_8004C918, 0x800ACF30},
    {func_8004C93C, 0x800ACFB8},
    {func_8004C960, 0x800AD014},
    {func_8004C984, 0x800AD070},
    {func_8004C9A8, 0x800ACB9C},
    {func_8004C9CC, 0x800ACBF8},
    {func_8004C9F0, 0x800ACAE4},
    {func_8004CA14, 0x800ACB40},
    {func_8004CA38, 0x800ACC54},
    {func_8004CA5C, 0x800ACC84},
    {func_8004CA80, 0x800ACCE0},
    {func_8004CAA4, 0x800ACD68},
    {func_8004CAC8, 0x800ACDC4},
    {func_8004CAEC, 0x800ACE4C},
    {func_8004CB10, 0x800ADED0},
    {func_8004CB34, 0x800ADF00},
    {func_8004CB58, 0x800ADF30},
    {func_8004CB7C, 0x800ADF8C},
    {func_8004CBA0, 0x800AE044},
    {func_8004CBC4, 0x800ADFE8},
    {func_8004CBE8, 0x800AE1BC},
    {func_8004CC0C, 0x800AE1EC},
    {func_8004CC30, 0x800AE21C},
    {func_8004CC54, 0x800AE24C},
    {func_8004CC78, 0x800AE304},
    {func_8004CC9C, 0x800AE390},
    {func_8004CCC0, 0x800AE2A8},
    {func_8004CCE4, 0x800AE334},
    {func_8004CD08, 0x800AE3C0},
    {func_8004CD2C, 0x800AE3F0},
    {func_8004CD50, 0x800AE4A8},
    {func_8004CD74, 0x800AE4D8},
    {func_8004CD98, 0x800AE58C},
    {func_8004CDBC, 0x800AE8E4},
    {func_8004CDE0, 0x800AE66C},
    {func_8004CEC4, 0x800AE830},
    {func_8004CF10, 0x800AEA20},
    {func_8004CF34, 0x800AEA50},
    {func_8004CF58, 0x800AEB08},
    {func_8004CF7C, 0x800AEB38},
    {func_8004CFA0, 0x800AEAAC},
    {func_8004CFE4, 0x800AEB68},
    {func_8004D008, 0x800AE9F0},
    {func_8004D02C, 0x800ABE70},
    {func_8004D050, 0x800ABECC},
    {func_8004D074, 0x800ABEFC},
    {func_8004D098, 0x800ABF2C},
    {func_8004D0BC, 0x800ABFE8},
    {func_8004D0E0, 0x800ABFB8},
    {func_8004D20C, 0x800ABF88},
    {func_8004D374, 0x800AC2A0},
    {func_8004D398, 0x800AC218},
    {func_8004D3BC, 0x800AC32C},
    {func_8004D3E0, 0x800AC2D0},
    {func_8004D404, 0x800AC35C},
    {func_8004D4A4, 0x800AC3E4},
    {func_8004D4C8, 0x800AD998},
    {func_8004D4EC, 0x800AD9C8},
    {func_8004D510, 0x800ADA24},
    {func_8004D534, 0x800ADA54},
    {func_8004D5C8, 0x800AD93C},
    {func_8004D79C, 0x800AD1B8},
    {func_8004D7C0, 0x800AD270},
    {func_8004D7E4, 0x800AD2CC},
    {func_8004D8EC, 0x800AD214},
    {func_8004D910, 0x800AE074},
    {func_8004D934, 0x800AE0D0},
    {func_8004D958, 0x800AE15C},
    {func_8004D97C, 0x800AE100},
    {func_8004D9A0, 0x800AE18C},
    {func_8004DB38, 0x800ABC44},
    {func_8004DB5C, 0x800ADB6C},
    {func_8004DCA8, 0x800ADBF4},
    {func_8004DCCC, 0x800ADC24},
    {func_8004DCF0, 0x800ADAE0},
    {func_8004DD14, 0x800ADA84},
    {func_8004DD38, 0x800ADB3C},
    {func_8004DD98, 0x800AD7C8},
    {func_8004DDBC, 0x800AD824},
    {func_8004DDE0, 0x800AD8B0},
    {func_8004DE04, 0x800AD880},
    {func_8004DE28, 0x800AD76C},
    {func_8004DE4C, 0x800AD73C},
    {func_8004DE70, 0x800AD8E0},
    {func_8004DE94, 0x800AC640},
    {func_8004DEB8, 0x800AC55C},
    {func_8004DEDC, 0x800ABD00},
    {func_8004DFF8, 0x800AD3B0},
    {func_8004E01C, 0x800AD464},
    {func_8004E040, 0x800AD4EC},
    {func_8004E064, 0x800AD518},
    {func_8004E088, 0x800AD6B4},
    {func_8004E0AC, 0x800AD600},
    {func_8004E0D0, 0x800AD548},
    {func_8004E0F4, 0x800AD5A4},
    {func_8004E218, 0x800ADC54},
    {func_8004E23C, 0x800ADCB0},
    {func_8004E260, 0x800ADD0C},
    {func_8004E284, 0x800ADD68},
    {func_8004E2A8, 0x800ADE1C},
    {func_8004E2CC, 0x800AC414},
    {func_8004E2F0, 0x800AD12C},
    {func_8004E314, 0x800AC4D0},
    {func_8004E338, 0x800AC500},
    {func_8004E35C, 0x800AD15C},
    {func_8004E380, 0x800AD0D0},
    {func_8004E85C, 0x800AC444},
    {func_8004E880, 0x800AC4A0},
    {func_8004E940, 0x800AD0A0},
    };
    // Catches a row lost or duplicated while editing; adding an entry means raising this number
    // too.
    EXPECT_EQ(std::size(rows), 157u);
    for (const auto& r : rows) {
        // Empties the log so that the last call checked below belongs to this row and not to the
        // previous one.
        fakes().reset();
        // 0xDEAD matches no list in the table, so an entry that merely forwarded its incoming
        // argument would fail the next check.
        EXPECT_EQ(c.run_to_exit(r.entry, {0xDEAD}), "func_8004BEB0");
        EXPECT_EQ(fakes().calls.back().a[0], r.list);
    }
}

// Runs 3 entries through 4 cases, 12 runs in all. The fixed command is expected when the pad
// masked with 0xFC equals 0x8C, 0x4000 is held and func_80050834 answers 0x8000; otherwise the
// entry falls back to its own list.
TEST_F(ListEntries, FixedCrouchCommandBeforeItsList) {
    const struct { zrv_func_t* entry; uint32_t list; } entries[] = {
        {func_8004CE04, 0x800AE44C}, {func_8004CE44, 0x800AE6C8}, {func_8004CE84, 0x800AE7A8}};
    // Masked with 0xFC, 0x408C gives 0x8C, 0x40CC gives 0xCC, and 0x008F gives 0x8C again but
    // lacks 0x4000. The last case repeats the first pad, so only the scripted answer separates
    // them.
    const struct { uint16_t pad; uint32_t free; bool fixed; } cases[] = {
        {0x408C, 0x8000, true},   // exactly 0x8C among 0xFC, crouch held
        {0x40CC, 0x8000, false},  // one more button
        {0x008F, 0x8000, false},  // no crouch (bits 0x0003 do not count)
        {0x408C, 0x4000, false},  // a process in the way
    };
    for (const auto& e : entries) {
        for (const auto& k : cases) {
            // GoogleTest calls this once per test, so it is repeated by hand for every
            // combination. It has to precede the script call below, because it resets the fakes.
            SetUp();
            m.hu(kPad) = k.pad;
            fakes().script("func_80050834", {k.free});
            if (k.fixed) {
                EXPECT_EQ(c.run_to_exit(e.entry), "func_8004FDDC");
                // These two arguments are the same for all three entries; only the fallback list
                // differs between them.
                EXPECT_EQ(fakes().calls.back().a[0], 0u);
                EXPECT_EQ(fakes().calls.back().a[1], 0x8004FFF8u);
            } else {
                // The pad is unique among the cases that reach this branch, so printing it in hex
                // identifies the failing case, though not the entry.
                EXPECT_EQ(c.run_to_exit(e.entry), "func_8004BEB0") << std::hex << k.pad;
                EXPECT_EQ(fakes().calls.back().a[0], e.list);
            }
        }
    }
}

TEST_F(ListEntries, EmptyCommandProcessesEndAtOnce) {
    for (zrv_func_t* f : {func_8004CFC4, func_8004DC88}) {
        fakes().reset();
        EXPECT_EQ(c.run_to_exit(f), "func_8005A69C");
        // The exit itself is the one logged call, which shows that no other fake was entered
        // before it.
        EXPECT_EQ(fakes().calls.size(), 1u);
    }
}

}  // namespace
