// A kit form that sets v0 itself, used for a function whose v0 is fixed.
#include "fakes.h"

ZRV_FAKE_MEMCPY(func_8008F58C)
