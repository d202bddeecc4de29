/*
 * Answers the guest's controller calls from host callbacks, writing status to guest memory and
 * buttons and stick to the caller's records. The controller count is zero until init_controllers
 * sets it, and until then the status and read loops do nothing. A read takes two steps:
 * start_controller_read polls the host, then get_controller_read_data fetches the values.
 */
#include "guestos/input.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "guestos/events.h"
#include "guestmem/guest_memory.h"

namespace guestos {
namespace {

// The members used here are checked for null before each call, so a host may leave them out.
input::callbacks_t g_callbacks;
std::atomic<int32_t> g_controller_count{0};

constexpr int32_t kControllers = 4;

}  // namespace

namespace input {
void set_callbacks(const callbacks_t& callbacks) {
    g_callbacks = callbacks;
}
}  // namespace input

void get_controller_status(uint8_t* rdram, uint8_t* pattern, uint32_t status_array) {
    uint8_t bits = 0;
    const int32_t count = g_controller_count.load();
    for (int32_t i = 0; i < count; i++) {
        const uint32_t entry = status_array + cont_status_field::size * uint32_t(i);
        input::ConnectedDeviceInfo info;
        if (g_callbacks.get_connected_device_info != nullptr) {
            info = g_callbacks.get_connected_device_info(i);
        }
        if (info.connected_device != 0) {
            zrv::mem_hu(rdram, entry + cont_status_field::type) = info.connected_device == 1 ? kContTypeStandard : 0;
            zrv::mem_bu(rdram, entry + cont_status_field::status) = info.connected_pak != 0 ? 1 : 0;
            zrv::mem_bu(rdram, entry + cont_status_field::errno_) = 0;
            // Bit i stands for controller i: with 0 and 2 connected the pattern is 5.
            bits |= uint8_t(1u << i);
        } else {
            // Only the error field is written; type and status keep their old contents.
            zrv::mem_bu(rdram, entry + cont_status_field::errno_) = kContNoResponse;
        }
    }
    *pattern = bits;
}

int32_t init_controllers(uint8_t* rdram, uint8_t* pattern, uint32_t status_array) {
    g_controller_count.store(kControllers);
    get_controller_status(rdram, pattern, status_array);
    return 0;
}

int32_t start_controller_query() {
    si_complete();
    return 0;
}

void get_controller_query(uint8_t* rdram, uint32_t status_array) {
    uint8_t pattern;
    get_controller_status(rdram, &pattern, status_array);
}

int32_t start_controller_read() {
    if (g_callbacks.poll_input != nullptr) {
        g_callbacks.poll_input();
    }
    si_complete();
    return 0;
}

void get_controller_read_data(ControllerReadRecord* records) {
    const int32_t count = g_controller_count.load();
    for (int32_t i = 0; i < count; i++) {
        uint16_t buttons = 0;
        float x = 0.0f;
        float y = 0.0f;
        bool got = false;
        if (g_callbacks.get_input != nullptr) {
            got = g_callbacks.get_input(i, &buttons, &x, &y);
        }
        if (got) {
            records[i].buttons = buttons;
            get_analog_stick(x, y, &records[i].stick_x, &records[i].stick_y);
            records[i].error = 0;
        } else {
            // Buttons and stick keep their previous values, so callers must check error first.
            records[i].error = kContNoResponse;
        }
    }
}

int32_t get_controller_count() {
    return g_controller_count.load();
}

void get_analog_stick(float x, float y, int8_t* x_out, int8_t* y_out) {
    constexpr float kTwoPi = 6.2831855f;
    constexpr float kHalfPi = 1.5707964f;
    constexpr float kQuarterPi = 0.7853982f;
    constexpr float kPi = 3.1415927f;
    constexpr float kBeta = 1.3941457f;  // the gate's edge angle at the axis

    const float magnitude = std::min(std::sqrt(x * x + y * y), 1.0f);
    const float angle = std::atan2(y, x);
    // atan2 can be negative and fmod keeps the sign, so a full turn is added first.
    float d = std::fmod(angle + kTwoPi, kHalfPi);
    if (d > kQuarterPi) {
        d = kHalfPi - d;  // distance from the nearest axis
    }
    // Law of sines along a straight octagon edge: 82 on an axis, about 98.4 on the diagonal, where
    // a full push gives 69 on both axes after truncation.
    const float radius = 82.0f * std::sin(kBeta) / std::sin(kPi - d - kBeta);
    *x_out = int8_t(int32_t(std::cos(angle) * radius * magnitude));
    *y_out = int8_t(int32_t(std::sin(angle) * radius * magnitude));
}

}  // namespace guestos
