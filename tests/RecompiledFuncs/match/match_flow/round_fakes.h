#pragma once
// Fakes of the screens, sounds, objects and set-up routines that the fight
// flow calls, shared by its tests (the process calls are faked or real per
// test).
#include "fakes.h"

ZRV_FAKE(func_80005650)
ZRV_FAKE(func_8006D2FC)
ZRV_FAKE(func_80001050)
ZRV_FAKE(func_80002FE0)
ZRV_FAKE(func_80093DF0)
ZRV_FAKE(func_8003A6BC)
ZRV_FAKE(func_800397AC)
ZRV_FAKE(func_80003520)
ZRV_FAKE(func_800035EC)
ZRV_FAKE(func_80003238)
ZRV_FAKE(func_8003B378)
ZRV_FAKE(func_80008E30)
ZRV_FAKE(func_8000E7D4)
ZRV_FAKE(func_8006E14C)
ZRV_FAKE(func_8003B270)
ZRV_FAKE(func_8000210C)
ZRV_FAKE(func_800034BC)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_8006D19C)
ZRV_FAKE(func_8003A640)
