// Fakes of everything the scripted actions call, and the fixture's set-up.
#include "action_fixture.h"

using namespace kit;

// Stands in for the routines the actions call, so that a test can read the calls back from the
// trace. Several of the fakes with bodies also write game memory: they hand out process and object
// records by advancing two shared counters, and fill them from the process that is current at the
// call. SetUp resets the recorded calls and the counters and links the two fighters, so it has to
// run before any of these fakes.
ZRV_FAKE_NORETURN(process_exec)
ZRV_FAKE_NORETURN(func_8006D628)
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE_NORETURN(func_80019F60)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_80001730)
ZRV_FAKE(func_80001DA0)
ZRV_FAKE(func_80002C14)
ZRV_FAKE(func_80004FE4)
ZRV_FAKE(func_80005140)
ZRV_FAKE(func_80005204)
ZRV_FAKE(func_800053E4)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_800058B0)
ZRV_FAKE(func_8000D12C)
ZRV_FAKE(func_8000D1A4)
ZRV_FAKE(func_8000D1F4)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_8000D98C)
ZRV_FAKE(func_8000D9CC)
ZRV_FAKE(func_8000DA0C)
ZRV_FAKE(func_8000DA70)
ZRV_FAKE(func_8000DAC4)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8000DC24)
ZRV_FAKE(func_8000DD3C)
ZRV_FAKE(func_8000DD94)
ZRV_FAKE(func_8000DF4C)
ZRV_FAKE(func_8000DFA8)
ZRV_FAKE(func_8000E0C0)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8000E20C)
ZRV_FAKE(func_8000E374)
ZRV_FAKE(func_8000E564)
ZRV_FAKE(func_8000E59C)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8000F978)
ZRV_FAKE(func_8000F9B0)
ZRV_FAKE(func_8000FD28)
ZRV_FAKE(func_80016710)
ZRV_FAKE(func_800169B0)
ZRV_FAKE(func_80016F44)
ZRV_FAKE(func_80018948)
ZRV_FAKE(func_80019D00)
ZRV_FAKE(func_80019D94)
ZRV_FAKE(func_80019E74)
ZRV_FAKE(func_80019F40)
ZRV_FAKE(func_80019FD8)
ZRV_FAKE(func_8001A020)
ZRV_FAKE(func_8001A050)
ZRV_FAKE(func_8001A08C)
ZRV_FAKE(func_8001A2B0)
ZRV_FAKE(func_80026E20)
ZRV_FAKE(func_80026E34)
ZRV_FAKE(func_80026FC4)
ZRV_FAKE(func_800271E8)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_8002FDD4)
ZRV_FAKE(func_8003DB54)
ZRV_FAKE(func_8003DCC4)
ZRV_FAKE(func_8003E1A0)
ZRV_FAKE(func_8003E620)
ZRV_FAKE(func_80042934)
ZRV_FAKE(func_80046EEC)
ZRV_FAKE(func_8004BBF0)
ZRV_FAKE(func_80058728)
ZRV_FAKE(func_800587C0)
ZRV_FAKE(func_80058BA0)
ZRV_FAKE(func_80058C78)
ZRV_FAKE(func_8005A570)
ZRV_FAKE(func_8006C7FC)
ZRV_FAKE(func_8006CA64)
ZRV_FAKE(func_8006CD44)
ZRV_FAKE(func_8006CECC)
ZRV_FAKE(func_8006D1CC)
ZRV_FAKE(func_8006D45C)
ZRV_FAKE(func_8006D5DC)
ZRV_FAKE(func_8006D674)
ZRV_FAKE(func_8006D730)
ZRV_FAKE(func_8006D7E0)
ZRV_FAKE(func_8006D8D0)
ZRV_FAKE(func_8006D980)
ZRV_FAKE(func_8006D9E8)
ZRV_FAKE(func_8006E02C)
ZRV_FAKE(func_8006E0EC)
ZRV_FAKE(func_8006E454)
ZRV_FAKE(func_8006E490)
ZRV_FAKE(func_8006EBB0)
ZRV_FAKE(func_8006EC00)
ZRV_FAKE(func_8006EC50)
ZRV_FAKE(func_80073378)
ZRV_FAKE(func_800733F8)
ZRV_FAKE(func_8007F27C)
ZRV_FAKE(func_80080538)
ZRV_FAKE(func_800806E8)

namespace actions {

// The function-local static gives the fakes and the fixture one shared instance, and the returned
// reference lets SetUp reset it by assignment.
Pools& pools() {
    static Pools p;
    return p;
}

namespace {

uint32_t current(uint8_t* rdram) { return zrv::mem_wu(rdram, addr::kProcessCurrent); }

// A process record handed out, with the words creation copies.
uint32_t new_process(uint8_t* rdram, uint16_t id) {
    // Records lie 0x450 bytes apart from kChildren on: the first is 0x8012E468, the second
    // 0x8012E8B8. The counter only grows within a test, so no record is handed out twice.
    const uint32_t p = kChildren + 0x450 * pools().processes++;
    const uint32_t from = current(rdram);
    zrv::mem_hu(rdram, p + proc::kKind) = id;
    // Only these four words and the kind are written; every other field keeps what memory held
    // before.
    for (uint32_t w : {proc::kOwner, proc::kAnim, proc::kWord440, proc::kWord444}) {
        zrv::mem_wu(rdram, p + w) = zrv::mem_wu(rdram, from + w);
    }
    return p;
}

// The result goes in after the scramble, which could otherwise overwrite it. Callers must read
// their argument registers before calling this.
void answer(zrv_context* ctx, uint32_t v) {
    Fakes::scramble(ctx);
    // Sign-extended to the 64-bit register as MIPS does with a word: 0x80392000 becomes
    // 0xFFFFFFFF80392000.
    ctx->r2 = gpr(int64_t(int32_t(v)));
}

}  // namespace

void Actions::SetUp() {
    fakes().reset();
    pools() = Pools{};
    m.w(addr::kProcessCurrent) = kProc;
    // The links are mirrored in the opponent's process below, so an action finds the other fighter
    // whichever of the two processes it runs in.
    m.w(kProc + 0x418) = kFighter;
    m.w(kProc + 0x3BC) = kOpponent;
    m.w(kProc + 0x3C0) = kOpponentProc;
    m.w(kOpponentProc + 0x418) = kOpponent;
    m.w(kOpponentProc + 0x3BC) = kFighter;
    m.w(kOpponentProc + 0x3C0) = kProc;
    m.w(addr::kPlayer1Object) = kFighter;
    m.h(kGroundY) = 200;
    // Scripts and animation data of both fighters.
    m.w(kFighter + 0x58) = kBase;
    m.w(kOpponent + 0x58) = kBase;
    // Both processes share one script word, so a change to it reaches both fighters.
    m.w(kProc + 0x41C) = kScript;
    m.w(kOpponentProc + 0x41C) = kScript;
    m.w(kScript) = 0x40;
}

}  // namespace actions

using namespace actions;

// A new object from the bump pool: the process's object, with its base
// and image word (as the object service makes it).
extern "C" void func_8006DBC8(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8006DBC8", rdram, ctx);
    // The counter is shared with func_8006DA14, so the two never return the same record: the first
    // object is 0x80392000, the next 0x80392100, whichever fake made it.
    const uint32_t o = kNewObjects + 0x100 * pools().objects++;
    zrv::mem_wu(rdram, o + 0x58) = uint32_t(ctx->r6);
    zrv::mem_wu(rdram, o + 0x5C) = uint32_t(ctx->r5);
    zrv::mem_wu(rdram, current(rdram) + proc::kOwner) = o;
    answer(ctx, o);
}

// The same from the script's first entry.
ZRV_FAKE_DOING(func_8006DA14) {
    // Unlike func_8006DBC8, this leaves the object's base and image word unwritten.
    const uint32_t o = kNewObjects + 0x100 * pools().objects++;
    zrv::mem_wu(rdram, current(rdram) + proc::kOwner) = o;
}

extern "C" void func_8005A380(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8005A380", rdram, ctx);
    // The kind is the low 16 bits of a0, read before answer scrambles the registers.
    answer(ctx, new_process(rdram, uint16_t(ctx->r4)));
}

extern "C" void func_8002A820(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8002A820", rdram, ctx);
    const uint32_t p = new_process(rdram, 256);
    // new_process does not copy the opponent links, so they are added here and the child faces the
    // same opponent as its creator.
    zrv::mem_wu(rdram, p + 0x3BC) = zrv::mem_wu(rdram, current(rdram) + 0x3BC);
    zrv::mem_wu(rdram, p + 0x3C0) = zrv::mem_wu(rdram, current(rdram) + 0x3C0);
    answer(ctx, p);
}

// The scaled sizes: the frame's width and height over the halves of +0x41C.
extern "C" void func_80023F2C(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_80023F2C", rdram, ctx);
    const int32_t w = zrv::mem_h(rdram, uint32_t(ctx->r4) + 6);
    // The low half of the word at +0x41C scales the width, with 256 as full size: a width of 24
    // gives 12 at 512 and 48 at 128. It is the divisor, so it must not be zero.
    const uint32_t low = zrv::mem_hu(rdram, current(rdram) + 0x41E);
    answer(ctx, uint32_t(int16_t(w * 256 / int32_t(low))));
}
extern "C" void func_80023F8C(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_80023F8C", rdram, ctx);
    const int32_t h = zrv::mem_h(rdram, uint32_t(ctx->r4) + 4);
    // The height takes the high half, also nonzero. The division drops the fraction: 32 at 384 is
    // 8192 / 384, which gives 21.
    const uint32_t high = zrv::mem_hu(rdram, current(rdram) + 0x41C);
    answer(ctx, uint32_t(int16_t(h * 256 / int32_t(high))));
}

// The section played on the opponent's figure moves the kept position on.
extern "C" void func_8000DC84(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8000DC84", rdram, ctx);
    // Each call adds 8, so a caller must reread the word afterwards to see the new position.
    zrv::mem_wu(rdram, current(rdram) + proc::kWord444) += 8;
    answer(ctx, 0);
}

// The effect on the opponent's object: v0 = its process.
extern "C" void func_80019D48(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_80019D48", rdram, ctx);
    // The child gets no opponent links here, unlike the one from func_8002A820.
    answer(ctx, new_process(rdram, 256));
}

// A loaded ROM file: the scripted address, else the fighters' base.
extern "C" void func_80006138(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_80006138", rdram, ctx);
    // Taken by reference so that the pop uses up the queued entry: with one address queued, the
    // first call returns it and the second returns kBase.
    auto& queued = fakes().results["func_80006138"];
    uint32_t v = kBase;
    if (!queued.empty()) {
        v = queued.front();
        queued.pop_front();
    }
    answer(ctx, v);
}
