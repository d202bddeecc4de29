// The kit's fakes of functions whose v0 is fixed.
#include "fakes.h"

ZRV_FAKE(func_8006DA14)
ZRV_FAKE_DOING(func_8006DA5C) {
    zrv::mem_wu(rdram, 0x8012D328 + 0x418) = 0x80390000;
}
