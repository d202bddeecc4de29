// The sound driver's lifecycle: starting and stopping the driver system,
// the work memory a bank needs and its layout, loading and unloading a
// bank, the error callback and the small state queries.
#include "lib/sound_driver.h"

using namespace sound_driver;

namespace {

constexpr int32_t kLoadMagic = int32_t(0x800F97A8);
constexpr int32_t kSizeMagic = int32_t(0x800F97A0);
constexpr int32_t kBankVersion = 2;
constexpr int32_t kBankDataOffset = 0x38;
constexpr int32_t kHeaderBytes = 0x20;
constexpr int32_t kInfoBytes = 0x18;
constexpr int32_t kOpenFailed = 1;
constexpr int32_t kShortRead = 2;

constexpr int32_t kSlotSize = SeqPlayer::kSize;
constexpr int32_t kChannelSize = SeqChannel::kSize;
constexpr int32_t kVoiceSize = VoiceSlot::kSize;
constexpr int32_t kMarkerSize = 8;

inline int32_t round4(int32_t v) {
    return S32(ADD32(v, 3) & ~3);
}

void report(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t code) {
    ctx->r4 = code;
    func_800897E0(rdram, ctx);
}

// v0 of a read of `count` bytes of the open bank file into `to`; true
// when all of them came.
bool read_all(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t to, int32_t count) {
    ctx->r4 = to;
    ctx->r5 = count;
    ctx->r6 = MEM_W(0, kBankFile);
    func_8008F5A0(rdram, ctx);
    return S32(ctx->r2) >= count;
}

void close_file(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r4 = MEM_W(0, kBankFile);
    func_8008F63C(rdram, ctx);
}

// The instance's fixed fields; the driver pointer names it from now on.
void point_at_instance(uint8_t* rdram) {
    MEM_W(0, kDriverPointer) = kDriverRecord;
    MEM_B(SoundDriver::kSlotCount, kDriverRecord) = S32(MEM_W(0, kVoiceSlotCount));
    MEM_W(SoundDriver::kTimeWord, kDriverRecord) = kTimeMs;
    MEM_W(SoundDriver::kBankHeader, kDriverRecord) = kBankHeaderRecord;
    MEM_W(SoundDriver::kSynthBank, kDriverRecord) = kBankInfoRecord;
}

// Opens the bank at `rom` and reads its header and information; 0 when
// it is not a bank of this driver (codes 1 and 2 reported).
bool read_bank_records(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t rom, int32_t magic) {
    ctx->r4 = rom;
    func_8008F58C(rdram, ctx);
    MEM_W(0, kBankFile) = S32(ctx->r2);
    if (ctx->r2 == 0) {
        report(rdram, ctx, kOpenFailed);
        return false;
    }
    point_at_instance(rdram);
    if (!read_all(rdram, ctx, kBankHeaderRecord, kHeaderBytes)) {
        report(rdram, ctx, kShortRead);
        return false;
    }
    if (MEM_W(BankHeader::kMagic, kBankHeaderRecord) != MEM_W(0, magic) ||
        MEM_W(BankHeader::kVersion, kBankHeaderRecord) != kBankVersion) {
        return false;
    }
    if (!read_all(rdram, ctx, kBankInfoRecord, kInfoBytes)) {
        report(rdram, ctx, kShortRead);
        return false;
    }
    return true;
}

// Lays the driver's records out after the bank data at `data` (a real
// address, or an offset for the size); with `fill` the records are set up.
// The end, rounded up to 4.
int32_t lay_out(uint8_t* rdram, int32_t data, bool fill) {
    const int32_t slots = MEM_W(0, kPlayerCount), channels = MEM_W(0, kChannelCount);
    const int32_t voices = MEM_W(0, kVoiceSlotCount), markers = MEM_W(0, kMarkerCount);
    const int32_t list = MEM_W(0, kPositionCount), words = MEM_W(0, kReturnDepth);
    const int32_t d = kDriverRecord;
    MEM_B(SoundDriver::kPositions, d) = S32(list);
    MEM_B(SoundDriver::kReturnEntries, d) = S32(words);
    MEM_W(kBankInfoData, kBankInfoRecord) = data;
    int32_t at = ADD32(data, MEM_W(BankHeader::kDataSize, kBankHeaderRecord));
    MEM_W(SoundDriver::kPlayers, d) = at;
    at = ADD32(at, slots * kSlotSize);
    MEM_W(SoundDriver::kChannels, d) = at;
    at = ADD32(at, channels * kChannelSize);
    MEM_W(SoundDriver::kSlots, d) = at;
    if (fill) {
        for (int32_t i = 0; i < voices; ++i) {
            MEM_B(VoiceSlot::kOne, ADD32(at, i * kVoiceSize)) = 1;
            MEM_B(VoiceSlot::kVoice, ADD32(at, i * kVoiceSize)) = S32(i);
        }
    }
    at = ADD32(at, voices * kVoiceSize);
    MEM_W(SoundDriver::kMarkers, d) = at;
    at = ADD32(at, markers * kMarkerSize);
    for (int32_t i = 0; i < slots; ++i) {
        const int32_t slot = ADD32(MEM_W(SoundDriver::kPlayers, d), i * kSlotSize);
        if (fill) {
            MEM_W(SeqPlayer::kSwitches, slot) = at;
        }
        at = round4(ADD32(at, MEM_W(0, kSwitchCount)));
        if (fill) {
            MEM_W(SeqPlayer::kCounters, slot) = at;
        }
        at = round4(ADD32(at, MEM_W(0, kCounterCount)));
        if (fill) {
            MEM_W(SeqPlayer::kChannelIndex, slot) = at;
            for (int32_t k = 0; k < list; ++k) {
                MEM_B(k, at) = S32(0xFF);
            }
        }
        at = round4(ADD32(at, list));
    }
    for (int32_t i = 0; i < channels; ++i) {
        const int32_t channel = ADD32(MEM_W(SoundDriver::kChannels, d), i * kChannelSize);
        if (fill) {
            MEM_B(SeqChannel::kIndex, channel) = S32(i);
            MEM_W(SeqChannel::kStackBase, channel) = at;
        }
        at = ADD32(at, words * 4);
        if (fill) {
            MEM_W(SeqChannel::kStackEnd, channel) = at;
        }
    }
    return round4(at);
}

// Entry n of channel types 0 and 1 with a0 = the instance.
void call_both_types(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int n) {
    for (int type = 0; type < 2; ++type) {
        ctx->r4 = kDriverRecord;
        LOOKUP_FUNC(MEM_W(4 * n, MEM_W(4 * type, kClassTables)))(rdram, ctx);
    }
}

}  // namespace

// Calls the error callback, when one is set, with its argument and code a0.
ZRV_FUNC void func_800897E0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t callback = MEM_W(0, kErrorCallback);
    if (callback == 0) {
        return;
    }
    ctx->r5 = ctx->r4;
    ctx->r4 = MEM_W(0, kErrorArgument);
    LOOKUP_FUNC(callback)(rdram, ctx);
}

// Clears a1 bytes from a0.
ZRV_FUNC void func_80089818(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    for (ctx->r8 = 0; U32(ctx->r8) < U32(ctx->r5); ctx->r8 = ADD32(ctx->r8, 1)) {
        MEM_B(0, ADD32(ctx->r4, ctx->r8)) = 0;
    }
}

ZRV_FUNC void func_80089854(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = MEM_W(0, kDriverPointer);
}

ZRV_FUNC void func_80089864(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = MEM_W(0, kDriverStarted) != 0 ? 1 : 0;
}

ZRV_FUNC void func_80089888(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = MEM_W(0, kInitialised) != 0 ? 1 : 0;
}

// v0 = 1 when a0 names a sound of the bank that has a track list.
ZRV_FUNC void func_800898AC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t number = S32(ctx->r4);
    ctx->r2 = 0;
    if (number < 0) {
        return;
    }
    func_8009303C(rdram, ctx);
    if (number >= S32(ctx->r2)) {
        ctx->r2 = 0;
        return;
    }
    const int32_t table = MEM_W(BankHeader::kSoundTable, MEM_W(SoundDriver::kBankHeader, driver_instance(rdram)));
    ctx->r2 = MEM_W(SoundEntry::kTrackList, ADD32(table, number * SoundEntry::kSize)) != 0 ? 1 : 0;
}

ZRV_FUNC void func_80089920(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (MEM_W(0, kOnceFlag) == 0) {
        MEM_W(0, kOnceFlag) = 1;
    }
}

ZRV_FUNC void func_80089944(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_8008F55C(rdram, ctx);
}

ZRV_FUNC void func_80089964(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_8008F574(rdram, ctx);
}

// Starts the driver system: v0 = v1 = 1 when started now, 0 when it ran.
ZRV_FUNC void func_80089984(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (MEM_W(0, kDriverStarted) != 0) {
        ctx->r2 = 0;
        ctx->r3 = 0;
        return;
    }
    func_8008F3C0(rdram, ctx);
    if (MEM_W(0, kStartedFlag) == 0) {
        func_80089944(rdram, ctx);
    }
    func_8008F39C(rdram, ctx);
    MEM_W(0, kDriverStarted) = 1;
    ctx->r2 = 1;
    ctx->r3 = 1;
}

// Stops the driver system (a loaded bank unloaded first); the porting
// layer stops too when it runs or a0 is not 0.
ZRV_FUNC void func_800899E8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (MEM_W(0, kDriverStarted) == 0) {
        return;
    }
    const int32_t flag = S32(ctx->r4);
    if (MEM_W(0, kInitialised) != 0) {
        func_80089AD4(rdram, ctx);
    }
    func_8008F3A4(rdram, ctx);
    MEM_W(0, kDriverStarted) = 0;
    if (MEM_W(0, kStartedFlag) != 0 || flag != 0) {
        func_80089964(rdram, ctx);
    }
}

ZRV_FUNC void func_80089A64(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = MEM_W(0, kWorkMemory);
}

ZRV_FUNC void func_80089A74(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = MEM_W(0, kWorkUsedEnd);
}

// Hands work memory the driver asked for itself back to the porting layer.
ZRV_FUNC void func_80089A84(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (MEM_W(0, kOwnMemory) == 0) {
        return;
    }
    if (MEM_W(0, kWorkMemory) != 0) {
        ctx->r4 = MEM_W(0, kWorkMemory);
        func_8008F3B8(rdram, ctx);
        MEM_W(0, kWorkMemory) = 0;
    }
    MEM_W(0, kOwnMemory) = 0;
}

// Unloads a loaded bank: every sound asked to stop, tick work off, the
// channel types' bank ends, own memory released.
ZRV_FUNC void func_80089AD4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (MEM_W(0, kInitialised) == 0) {
        return;
    }
    func_8008B048(rdram, ctx);
    func_8008F3C0(rdram, ctx);
    call_both_types(rdram, ctx, ChannelClass::kShutDown);
    func_80089A84(rdram, ctx);
    MEM_W(0, kInitialised) = 0;
}

// v0 = the work memory bank a0 needs, its layout computed from offset 8
// (the rounding of the memory's start); 0 for no bank or a bad one.
ZRV_FUNC void func_80089B50(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t rom = S32(ctx->r4);
    if (rom == 0 || !read_bank_records(rdram, ctx, rom, kSizeMagic)) {
        ctx->r2 = 0;
        return;
    }
    close_file(rdram, ctx);
    ctx->r2 = lay_out(rdram, 8, false);
}

// Loads bank a0 into work memory a1 of a2 bytes (0: asked of the porting
// layer): its data, the driver's records laid out behind it, the channel
// types' bank starts; v0 = 1, or 0 when it failed.
ZRV_FUNC void func_80089E1C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    enter_frame(rdram, ctx, 0x20);
    const int32_t rom = S32(ctx->r4), size = S32(ctx->r6);
    int32_t memory = S32(ctx->r5);
    if (MEM_W(0, kInitialised) != 0) {
        func_80089AD4(rdram, ctx);
    }
    if (memory == 0) {
        MEM_W(0, kOwnMemory) = 1;
        ctx->r4 = size;
        func_8008F3AC(rdram, ctx);
        memory = S32(ctx->r2);
        if (memory == 0) {
            ctx->r2 = 0;
            leave_frame(rdram, ctx, 0x20);
            return;
        }
    } else {
        MEM_W(0, kOwnMemory) = 0;
    }
    MEM_W(0, kWorkMemory) = memory;
    MEM_W(0, kWorkSize) = size;
    ctx->r4 = memory;
    ctx->r5 = size;
    func_80089818(rdram, ctx);

    bool ok = MEM_W(0, kDriverStarted) != 0 && rom != 0 && read_bank_records(rdram, ctx, rom, kLoadMagic);
    const int32_t data = S32(ADD32(memory, 7) & ~7);
    if (ok) {
        MEM_W(kBankInfoData, kBankInfoRecord) = data;
        const int32_t kind = MEM_BU(BankHeader::kLoaderKind, kBankHeaderRecord);
        const int32_t bytes = MEM_W(BankHeader::kDataSize, kBankHeaderRecord);
        if (kind == 0) {
            ok = read_all(rdram, ctx, data, bytes);
            if (!ok) {
                report(rdram, ctx, kShortRead);
            } else {
                close_file(rdram, ctx);
            }
        } else {
            close_file(rdram, ctx);
            ctx->r4 = kind;
            ctx->r5 = rom;
            ctx->r6 = kBankDataOffset;
            ctx->r7 = data;
            MEM_W(0x10, ctx->r29) = bytes;
            func_8008F354(rdram, ctx);
            if (S32(ctx->r2) < 0) {
                // A failed loader leaves the memory as it is.
                ctx->r2 = 0;
                leave_frame(rdram, ctx, 0x20);
                return;
            }
        }
    }
    if (!ok) {
        func_80089A84(rdram, ctx);
        ctx->r2 = 0;
        leave_frame(rdram, ctx, 0x20);
        return;
    }

    const int32_t end = lay_out(rdram, data, true);
    call_both_types(rdram, ctx, ChannelClass::kInit);
    MEM_W(0, kWorkUsedEnd) = end;
    MEM_W(0, kInitialised) = 1;
    func_8008F3CC(rdram, ctx);
    ctx->r2 = 1;
    leave_frame(rdram, ctx, 0x20);
}
