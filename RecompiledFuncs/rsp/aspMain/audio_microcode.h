#pragma once
// The audio microcode's machine state and its command handlers. Each task
// starts with zeroed scalar registers and vector state; the interpreter
// keeps its dispatch values in fixed scalar registers, which the
// unknown-target dump prints.
#include <cstdint>

#include "rsp/machine.h"
#include "rsp/vector_unit.h"

namespace asp {

// Scalar registers of the fetch and dispatch loop.
namespace reg {
inline constexpr int kJump = 1;         // the value of the last computed jump
inline constexpr int kList = 23;        // guest address of the next chunk
inline constexpr int kListLeft = 24;    // bytes of the list not yet decoded
inline constexpr int kChunkLeft = 25;   // bytes of the chunk not yet decoded
inline constexpr int kW0 = 26;          // the command's words
inline constexpr int kW1 = 27;
inline constexpr int kCommand = 28;     // DMEM address of the next command
inline constexpr int kReturn = 31;      // where 0x1178 goes after a fetch
}  // namespace reg

struct Microcode {
    uint8_t* rdram;
    uint32_t r[32];
    RspVectorState v;
};

// DMEM layout.
namespace dm {
inline constexpr uint32_t kConstants = 0x000;
inline constexpr uint32_t kJumpTable = 0x010;
inline constexpr uint32_t kDecodeMasks = 0x030;
inline constexpr uint32_t kDecodeFactors = 0x038;
inline constexpr uint32_t kSegments = 0x320;
inline constexpr uint32_t kIn = 0x360;
inline constexpr uint32_t kOut = 0x362;
inline constexpr uint32_t kCount = 0x364;
inline constexpr uint32_t kLeftVolume = 0x366;
inline constexpr uint32_t kRightVolume = 0x368;
inline constexpr uint32_t kAuxDryRight = 0x36A;
inline constexpr uint32_t kAuxWetLeft = 0x36C;
inline constexpr uint32_t kAuxWetRight = 0x36E;
inline constexpr uint32_t kVolumeParams = 0x370;  // also the loop address word
inline constexpr uint32_t kLeftTarget = 0x370;
inline constexpr uint32_t kLeftRate = 0x372;
inline constexpr uint32_t kRightTarget = 0x376;
inline constexpr uint32_t kRightRate = 0x378;
inline constexpr uint32_t kDryAmount = 0x37C;
inline constexpr uint32_t kWetAmount = 0x37E;
inline constexpr uint32_t kChunk = 0x380;
inline constexpr uint32_t kChunkSize = 320;
inline constexpr uint32_t kCodebook = 0x4C0;
inline constexpr uint32_t kBuffers = 0x5C0;
inline constexpr uint32_t kWork = 0xF90;
inline constexpr uint32_t kDiscard = 0xFE0;
inline constexpr uint32_t kListAddress = 0xFF0;
inline constexpr uint32_t kListLength = 0xFF4;
}  // namespace dm

// Command flags (w0 bits 16-19).
inline constexpr uint32_t kFlagInit = 0x01;
inline constexpr uint32_t kFlagLoop = 0x02;  // also "left"
inline constexpr uint32_t kFlagVolume = 0x04;
inline constexpr uint32_t kFlagAux = 0x08;

inline uint32_t flags(const Microcode& m) { return (m.r[reg::kW0] >> 16) & 0xFF; }
inline uint32_t w0_low(const Microcode& m) { return m.r[reg::kW0] & 0xFFFF; }
// A segmented address: segment base (word at 0x320 + 4n) plus offset.
inline uint32_t resolve(uint32_t w1) { return dmem_read_u32(dm::kSegments + 4 * (w1 >> 24), 0) + (w1 & 0xFFFFFF); }

// Where a signal-processing handler is entered: at its start, or at the
// continuation after its state load (the state then stands in DMEM).
enum class Entry { Start, AfterLoad };

void DecodeSamples(Microcode& m, Entry entry);
void Resample(Microcode& m, Entry entry);
void EnvelopeMix(Microcode& m, Entry entry);
void PoleFilter(Microcode& m, Entry entry);

}  // namespace asp
