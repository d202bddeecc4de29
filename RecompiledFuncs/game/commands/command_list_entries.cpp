// The entry routines of the command processes that run a command list: the
// 157 list entries, the three lists behind the fixed crouch command and its
// test, and the two that end at once.
#include "game/common/game_addresses.h"
#include "game/fighters/fighter_access.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;

namespace {

// Runs `list`, unless the fixed command holds; never returns.
void fixed_command_or_list(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t list) {
    // The test comes before the list address is loaded, because func_8004D6B0 puts its own
    // arguments in r4, r5 and r6. A list address placed in r4 earlier would be lost.
    func_8004D6B0(rdram, ctx);
    // Only 0x8000 in the low 32 bits of r2 selects the fixed move; 0x4000 or anything else goes on
    // to the list.
    if (uint32_t(ctx->r2) == 0x8000) {
        // The fixed move takes precedence over the whole list: no entry is looked at once the test
        // has answered yes.
        func_8004CEE8(rdram, ctx);
        return;
    }
    ctx->r4 = list;
    // When no entry matches, the runner itself calls func_8005A69C, so nothing has to follow here.
    func_8004BEB0(rdram, ctx);
}

}  // namespace

// Every list entry: name, list address.
#define ZRV_COMMAND_LISTS(X) \
    X(func_8004C258, 0x800AB50C) \
    X(func_8004C27C, 0x800AB480) \
    X(func_8004C2A0, 0x800AB4B0) \
    X(func_8004C2C4, 0x800AB5C0) \
    X(func_8004C2E8, 0x800AB64C) \
    X(func_8004C30C, 0x800AB764) \
    X(func_8004C330, 0x800AB734) \
    X(func_8004C354, 0x800AB6A8) \
    X(func_8004C378, 0x800AB704) \
    X(func_8004C39C, 0x800AB5F0) \
    X(func_8004C3C0, 0x800AB998) \
    X(func_8004C3E4, 0x800AB938) \
    X(func_8004C408, 0x800AB968) \
    X(func_8004C42C, 0x800ABA54) \
    X(func_8004C450, 0x800AB9C8) \
    X(func_8004C474, 0x800ABAB0) \
    X(func_8004C498, 0x800ABA24) \
    X(func_8004C4BC, 0x800AB87C) \
    X(func_8004C4E0, 0x800AB908) \
    X(func_8004C504, 0x800AB794) \
    X(func_8004C528, 0x800AB820) \
    X(func_8004C54C, 0x800AB7C4) \
    X(func_8004C570, 0x800AB8D8) \
    X(func_8004C594, 0x800AC018) \
    X(func_8004C5B8, 0x800AC12C) \
    X(func_8004C5DC, 0x800AC074) \
    X(func_8004C600, 0x800AC0A4) \
    X(func_8004C624, 0x800AC18C) \
    X(func_8004C648, 0x800AC15C) \
    X(func_8004C66C, 0x800AC1E8) \
    X(func_8004C690, 0x800ABCA4) \
    X(func_8004C6B4, 0x800ABD5C) \
    X(func_8004C6D8, 0x800ABDE8) \
    X(func_8004C6FC, 0x800ABDB8) \
    X(func_8004C720, 0x800ABC74) \
    X(func_8004C744, 0x800AC58C) \
    X(func_8004C768, 0x800AC728) \
    X(func_8004C78C, 0x800AC614) \
    X(func_8004C7B0, 0x800AC69C) \
    X(func_8004C7D4, 0x800AC6CC) \
    X(func_8004C7F8, 0x800AC758) \
    X(func_8004C81C, 0x800AC788) \
    X(func_8004C840, 0x800AC810) \
    X(func_8004C864, 0x800AC898) \
    X(func_8004C888, 0x800AC920) \
    X(func_8004C8AC, 0x800ACA5C) \
    X(func_8004C8D0, 0x800AC9A8) \
    X(func_8004C8F4, 0x800ACED4) \
    X(func_8004C918, 0x800ACF30) \
    X(func_8004C93C, 0x800ACFB8) \
    X(func_8004C960, 0x800AD014) \
    X(func_8004C984, 0x800AD070) \
    X(func_8004C9A8, 0x800ACB9C) \
    X(func_8004C9CC, 0x800ACBF8) \
    X(func_8004C9F0, 0x800ACAE4) \
    X(func_8004CA14, 0x800ACB40) \
    X(func_8004CA38, 0x800ACC54) \
    X(func_8004CA5C, 0x800ACC84) \
    X(func_8004CA80, 0x800ACCE0) \
    X(func_8004CAA4, 0x800ACD68) \
    X(func_8004CAC8, 0x800ACDC4) \
    X(func_8004CAEC, 0x800ACE4C) \
    X(func_8004CB10, 0x800ADED0) \
    X(func_8004CB34, 0x800ADF00) \
    X(func_8004CB58, 0x800ADF30) \
    X(func_8004CB7C, 0x800ADF8C) \
    X(func_8004CBA0, 0x800AE044) \
    X(func_8004CBC4, 0x800ADFE8) \
    X(func_8004CBE8, 0x800AE1BC) \
    X(func_8004CC0C, 0x800AE1EC) \
    X(func_8004CC30, 0x800AE21C) \
    X(func_8004CC54, 0x800AE24C) \
    X(func_8004CC78, 0x800AE304) \
    X(func_8004CC9C, 0x800AE390) \
    X(func_8004CCC0, 0x800AE2A8) \
    X(func_8004CCE4, 0x800AE334) \
    X(func_8004CD08, 0x800AE3C0) \
    X(func_8004CD2C, 0x800AE3F0) \
    X(func_8004CD50, 0x800AE4A8) \
    X(func_8004CD74, 0x800AE4D8) \
    X(func_8004CD98, 0x800AE58C) \
    X(func_8004CDBC, 0x800AE8E4) \
    X(func_8004CDE0, 0x800AE66C) \
    X(func_8004CEC4, 0x800AE830) \
    X(func_8004CF10, 0x800AEA20) \
    X(func_8004CF34, 0x800AEA50) \
    X(func_8004CF58, 0x800AEB08) \
    X(func_8004CF7C, 0x800AEB38) \
    X(func_8004CFA0, 0x800AEAAC) \
    X(func_8004CFE4, 0x800AEB68) \
    X(func_8004D008, 0x800AE9F0) \
    X(func_8004D02C, 0x800ABE70) \
    X(func_8004D050, 0x800ABECC) \
    X(func_8004D074, 0x800ABEFC) \
    X(func_8004D098, 0x800ABF2C) \
    X(func_8004D0BC, 0x800ABFE8) \
    X(func_8004D0E0, 0x800ABFB8) \
    X(func_8004D20C, 0x800ABF88) \
    X(func_8004D374, 0x800AC2A0) \
    X(func_8004D398, 0x800AC218) \
    X(func_8004D3BC, 0x800AC32C) \
    X(func_8004D3E0, 0x800AC2D0) \
    X(func_8004D404, 0x800AC35C) \
    X(func_8004D4A4, 0x800AC3E4) \
    X(func_8004D4C8, 0x800AD998) \
    X(func_8004D4EC, 0x800AD9C8) \
    X(func_8004D510, 0x800ADA24) \
    X(func_8004D534, 0x800ADA54) \
    X(func_8004D5C8, 0x800AD93C) \
    X(func_8004D79C, 0x800AD1B8) \
    X(func_8004D7C0, 0x800AD270) \
    X(func_8004D7E4, 0x800AD2CC) \
    X(func_8004D8EC, 0x800AD214) \
    X(func_8004D910, 0x800AE074) \
    X(func_8004D934, 0x800AE0D0) \
    X(func_8004D958, 0x800AE15C) \
    X(func_8004D97C, 0x800AE100) \
    X(func_8004D9A0, 0x800AE18C) \
    X(func_8004DB38, 0x800ABC44) \
    X(func_8004DB5C, 0x800ADB6C) \
    X(func_8004DCA8, 0x800ADBF4) \
    X(func_8004DCCC, 0x800ADC24) \
    X(func_8004DCF0, 0x800ADAE0) \
    X(func_8004DD14, 0x800ADA84) \
    X(func_8004DD38, 0x800ADB3C) \
    X(func_8004DD98, 0x800AD7C8) \
    X(func_8004DDBC, 0x800AD824) \
    X(func_8004DDE0, 0x800AD8B0) \
    X(func_8004DE04, 0x800AD880) \
    X(func_8004DE28, 0x800AD76C) \
    X(func_8004DE4C, 0x800AD73C) \
    X(func_8004DE70, 0x800AD8E0) \
    X(func_8004DE94, 0x800AC640) \
    X(func_8004DEB8, 0x800AC55C) \
    X(func_8004DEDC, 0x800ABD00) \
    X(func_8004DFF8, 0x800AD3B0) \
    X(func_8004E01C, 0x800AD464) \
    X(func_8004E040, 0x800AD4EC) \
    X(func_8004E064, 0x800AD518) \
    X(func_8004E088, 0x800AD6B4) \
    X(func_8004E0AC, 0x800AD600) \
    X(func_8004E0D0, 0x800AD548) \
    X(func_8004E0F4, 0x800AD5A4) \
    X(func_8004E218, 0x800ADC54) \
    X(func_8004E23C, 0x800ADCB0) \
    X(func_8004E260, 0x800ADD0C) \
    X(func_8004E284, 0x800ADD68) \
    X(func_8004E2A8, 0x800ADE1C) \
    X(func_8004E2CC, 0x800AC414) \
    X(func_8004E2F0, 0x800AD12C) \
    X(func_8004E314, 0x800AC4D0) \
    X(func_8004E338, 0x800AC500) \
    X(func_8004E35C, 0x800AD15C) \
    X(func_8004E380, 0x800AD0D0) \
    X(func_8004E85C, 0x800AC444) \
    X(func_8004E880, 0x800AC4A0) \
    X(func_8004E940, 0x800AD0A0)

// Each row becomes one routine that loads the list address and starts the runner. The runner steps
// 44 bytes at a time and stops only at an entry whose first halfword is 0, so the spacing of the
// lists matters. 0x800AB480 and 0x800AB4B0 are 48 bytes apart, room for one entry and its ending
// zero. 0x800AD4EC and 0x800AD518 are exactly 44 apart, so a first list with one entry that does
// not match runs on into the second.
#define X(name, list)                                      \
    ZRV_FUNC void name(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { \
        ctx->r4 = int32_t(list);                           \
        func_8004BEB0(rdram, ctx);                         \
    }
// The routines written out below are not in the table; adding a row with one of their names would
// define that function twice.
ZRV_COMMAND_LISTS(X)
#undef X

ZRV_FUNC void func_8004CE04(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // With exactly 0x8C held and the other two conditions met, this list is never read; in other
    // cases it runs like a table entry's list.
    fixed_command_or_list(rdram, ctx, int32_t(0x800AE44C));
}

ZRV_FUNC void func_8004CE44(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // Same precedence as func_8004CE04, with a different list to fall back on.
    fixed_command_or_list(rdram, ctx, int32_t(0x800AE6C8));
}

ZRV_FUNC void func_8004CE84(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // The next list named here, 0x800AE830, starts 0x88 (136) bytes later: room for three 44-byte
    // entries, 132 bytes, and the zero that ends them.
    fixed_command_or_list(rdram, ctx, int32_t(0x800AE7A8));
}

// The fixed move: routine 0x8004FFF8 through action kind 0.
ZRV_FUNC void func_8004CEE8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // Both argument registers are set afresh, so it does not matter what the preceding test left
    // in them.
    ctx->r4 = 0;
    // The routine is passed as a guest address, not as a C++ function; the cast keeps it
    // sign-extended like the list addresses.
    ctx->r5 = int32_t(0x8004FFF8);
    func_8004FDDC(rdram, ctx);
}

// Command processes that end at once.
ZRV_FUNC void func_8004CFC4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // The same call ends the runner when a list has no match, so this behaves like an entry whose
    // list is empty.
    func_8005A69C(rdram, ctx);
}

ZRV_FUNC void func_8004DC88(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_8005A69C(rdram, ctx);
}

// The fixed command: exactly the buttons 0x8C, no process in the way, and
// crouch held (v0 of that last test).
ZRV_FUNC void func_8004D6B0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // This first test takes the object the process drives, while the last one below takes the
    // process record itself; the two are not interchangeable.
    ctx->r4 = current_owner(rdram);
    // Both masks are the same value, the bits 0x80, 0x08 and 0x04. List entries can instead carry
    // a separate mask for each player.
    ctx->r5 = 0x8C;
    ctx->r6 = 0x8C;
    func_8004EA64(rdram, ctx);
    // Every answer but 0x8000 is turned into 0x4000, so a caller sees a plain no whatever the
    // button test left in r2.
    if (uint32_t(ctx->r2) != 0x8000) {
        ctx->r2 = 0x4000;
        return;
    }
    // Here 0x8000 means go on. In func_8004BFD4 the answer 0x8000 from func_8007F628 has the
    // opposite sense and rejects the input, so the two checks cannot be swapped without turning
    // the comparison round.
    func_80050834(rdram, ctx);
    if (uint32_t(ctx->r2) != 0x8000) {
        ctx->r2 = 0x4000;
        return;
    }
    ctx->r4 = current_process(rdram);
    // This 0x4000 is an argument of the call, not the no answer used above.
    ctx->r5 = 0x4000;
    // Its r2 becomes the result of the whole test, so nothing after this call may change r2.
    func_8003E13C(rdram, ctx);
}
