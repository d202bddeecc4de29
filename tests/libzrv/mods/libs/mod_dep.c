// The library a native test mod finds beside it: its factor.
#include <stdint.h>

int32_t mod_dep_factor(void) { return 100; }
