#pragma once
// Fakes of the random routines, fighter tests, screens and screen resets
// that the option effects call, shared by their tests (the process calls
// are faked or real per test).
#include "fakes.h"

ZRV_FAKE(func_8006D3B4)
ZRV_FAKE(func_8006D2FC)
ZRV_FAKE(func_8006E454)
ZRV_FAKE(func_8006E490)
ZRV_FAKE(func_8006E5CC)
ZRV_FAKE(func_8003E07C)
ZRV_FAKE(func_8003B498)
ZRV_FAKE(func_8003B5D4)
ZRV_FAKE(func_800035E4)
