#pragma once
// Float to integer conversions that never leave the 32-bit range: screen
// positions come from guest data and may be huge, infinite or NaN (a clip w
// of 0), and an out-of-range conversion is undefined.
#include <cmath>
#include <cstdint>

namespace DLR {

// trunc(v), saturated to the int32 range; NaN gives 0.
inline int32_t saturatedTrunc(double v) {
    if (std::isnan(v)) {
        return 0;
    }
    if (v >= 2147483647.0) {
        return INT32_MAX;
    }
    if (v <= -2147483648.0) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(v);
}

}  // namespace DLR
