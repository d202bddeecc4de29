// The fakes at the driver's edge, as their callees' texts say, and the
// fixture's set-up that binds the handlers and replay entries.
#include "driver_fixture.h"

using namespace drv;
using kit::fakes;

// The blocking cartridge read: a2 bytes of the ROM at a0 into a1; v0 = a2.
extern "C" void func_80088714(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_80088714", rdram, ctx);
    const uint32_t from = uint32_t(ctx->r4), to = uint32_t(ctx->r5), n = uint32_t(ctx->r6);
    for (uint32_t i = 0; i < n; ++i) zrv::mem_bu(rdram, to + i) = from + i < rom().size() ? rom()[from + i] : 0;
    fakes().leave("func_80088714", ctx);
    ctx->r2 = n;
}

// The number of sounds in the loaded table.
extern "C" void func_8009303C(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8009303C", rdram, ctx);
    fakes().leave("func_8009303C", ctx);
    ctx->r2 = sound_count();
}

// The current fade time, a word.
extern "C" void func_80091324(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_80091324", rdram, ctx);
    zrv::mem_wu(rdram, kFade) = uint32_t(ctx->r4);
    fakes().leave("func_80091324", ctx);
}
extern "C" void func_80091330(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_80091330", rdram, ctx);
    fakes().leave("func_80091330", ctx);
    ctx->r2 = gpr(int64_t(int32_t(zrv::mem_wu(rdram, kFade))));
}

// Reads one variable-length number at a0 into the word at a1; v0 = the
// address after it.
extern "C" void func_8008F8C0(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8008F8C0", rdram, ctx);
    uint32_t at = uint32_t(ctx->r4), value = 0;
    const uint32_t word = uint32_t(ctx->r5);
    uint8_t b;
    do {
        b = zrv::mem_bu(rdram, at++);
        value = value << 7 | (b & 0x7F);
    } while (b & 0x80);
    zrv::mem_wu(rdram, word) = value;
    fakes().leave("func_8008F8C0", ctx);
    ctx->r2 = gpr(int64_t(int32_t(at)));
}

ZRV_FAKE(func_8008E2FC)
ZRV_FAKE(func_800910D4)
ZRV_FAKE(func_80091104)
ZRV_FAKE(func_80091110)
ZRV_FAKE(func_80090CEC)
// Unreached callees of the queue's and library's other routines.
ZRV_FAKE(func_8008E2B8)
ZRV_FAKE(func_80097570)
ZRV_FAKE(func_80099FD0)

namespace {

template <uint32_t Type, uint32_t Entry>
void handler(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("handler", rdram, ctx);
    HandlerCall h{Type, Entry, uint32_t(ctx->r4), {0, 0, 0}, zrv::mem_wu(rdram, kFade)};
    if (Entry >= kEvent9) {
        const uint32_t at = zrv::mem_wu(rdram, uint32_t(ctx->r4) + 0x34);
        for (int i = 0; i < 3; ++i) h.event[i] = zrv::mem_bu(rdram, at + i);
    }
    handler_calls().push_back(h);
    fakes().leave("handler", ctx);
}

template <uint32_t Type>
void bind_type(kit::GameMemory& m) {
    const uint32_t table = kTypeTables + 0x100 * Type;
    m.w(0x800F7B10 + 4 * Type) = table;
    zrv_func_t* funcs[] = {handler<Type, kBankStart>, handler<Type, kBankEnd>, handler<Type, kStop>,
                           handler<Type, kSave>,      handler<Type, kEvent9>,  handler<Type, kEvent12>,
                           handler<Type, kEvent13>};
    const uint32_t entries[] = {kBankStart, kBankEnd, kStop, kSave, kEvent9, kEvent12, kEvent13};
    for (size_t i = 0; i < std::size(entries); ++i) {
        const uint32_t address = kHandlerBase + 0x100 * Type + 0x10 * entries[i];
        zrv::overlays::add_loaded_function(int32_t(address), funcs[i]);
        m.w(table + 4 * entries[i]) = address;
    }
}

// The replay table of the game's data: opcode o's entry.
struct Replay {
    uint32_t opcode, address;
    zrv_func_t* func;
};
const Replay kReplays[] = {
    {0, 0x8008B090, func_8008B090}, {1, 0x8008ACE4, func_8008ACE4}, {2, 0x8008B5A0, func_8008B5A0},
    {3, 0x8008B7E0, func_8008B7E0}, {6, 0x8008BB78, func_8008BB78}, {7, 0x8008BE3C, func_8008BE3C},
    {8, 0x8008C08C, func_8008C08C}, {9, 0x8008C35C, func_8008C35C}, {10, 0x8008CC64, func_8008CC64},
    {11, 0x8008C860, func_8008C860}, {12, 0x8008B0B4, func_8008B0B4}, {13, 0x8008AD18, func_8008AD18},
    {14, 0x8008CC98, func_8008CC98},
};

}  // namespace

void Driver::SetUp() {
    fakes().reset();
    handler_calls().clear();
    sound_count() = 4;
    write_bank();
    m.w(0x800F97A8) = kMagic;
    m.w(0x800F97A0) = kMagic;
    const uint32_t tuning[7] = {kSlots, kChannels, 4, 4, kMarkers, kListLength, kWords};
    for (uint32_t i = 0; i < 7; ++i) m.w(0x800F7B54 + 4 * i) = tuning[i];
    m.w(0x800F7B4C) = kVoices;
    m.w(0x800F7BD0) = 0x802AFF50;
    bind_type<0>(m);
    bind_type<1>(m);
    for (const Replay& r : kReplays) {
        zrv::overlays::add_loaded_function(int32_t(r.address), r.func);
        m.w(0x800F7B90 + 4 * r.opcode) = r.address;
    }
    EXPECT_EQ(c.call(func_80089984), 1u);
    ASSERT_EQ(load(), 1u);
    sound(0, 3);
    sound(1, 1);
    sound(2, 1, false);
    sound(3, 0);
    handler_calls().clear();
    fakes().reset();
}
