#pragma once
// The game's audio microcode, translated: runs the audio task whose record
// (0xFC0) and data segment (0x000-0xF7F) the runtime has placed in DMEM.
// Returns NormalEnd, or UnhandledJumpTarget after printing the jump and a
// register dump.
#include <cstdint>

#include "zrv/rsp.h"

zrv::rsp::RspExitReason aspMain(uint8_t* rdram, uint32_t ucode);
