#pragma once
// Controller services: the console's controller status and read records
// from the host's input callbacks.
#include <cstdint>

namespace guestos {

namespace input {
// What a controller port holds: device 0 none, 1 a standard controller
// (others count as connected, of another type); pak non-zero when an
// accessory is inserted.
struct ConnectedDeviceInfo {
    uint32_t connected_device = 0;
    uint32_t connected_pak = 0;
};

struct callbacks_t {
    using poll_input_t = void();
    // The stick in -1..1 on each axis; true when the controller gives input.
    using get_input_t = bool(int controller, uint16_t* buttons, float* x, float* y);
    using set_rumble_t = void(int controller, bool on);
    using get_connected_device_info_t = ConnectedDeviceInfo(int controller);
    poll_input_t* poll_input = nullptr;
    get_input_t* get_input = nullptr;
    set_rumble_t* set_rumble = nullptr;  // never called by the runtime
    get_connected_device_info_t* get_connected_device_info = nullptr;
};
void set_callbacks(const callbacks_t& callbacks);
}  // namespace input

// Offsets in the guest controller status record (4 bytes per controller).
namespace cont_status_field {
inline constexpr uint32_t type = 0;    // u16: 5 standard controller, 0 other device
inline constexpr uint32_t status = 2;  // u8: 1 accessory inserted
inline constexpr uint32_t errno_ = 3;  // u8: 0 connected, 8 no response
inline constexpr uint32_t size = 4;
}  // namespace cont_status_field

inline constexpr uint16_t kContTypeStandard = 5;
inline constexpr uint8_t kContNoResponse = 8;

// One controller's read state.
struct ControllerReadRecord {
    uint16_t buttons = 0;
    int8_t stick_x = 0;
    int8_t stick_y = 0;
    uint8_t error = 0;  // 0 when the controller gave input, else 8
};

// Sets four controllers and fills the status array (a guest address) and
// the pattern of connected controllers; returns 0.
int32_t init_controllers(uint8_t* rdram, uint8_t* pattern, uint32_t status_array);
// Posts the serial-interface event message; returns 0.
int32_t start_controller_query();
// Fills the status array; the pattern is dropped.
void get_controller_query(uint8_t* rdram, uint32_t status_array);
// Polls the host's input, then posts the serial-interface event message; returns 0.
int32_t start_controller_read();
// Fills one record per controller (records[0 .. controller count - 1]).
void get_controller_read_data(ControllerReadRecord* records);
// Controllers covered by queries and reads: 0 until init_controllers, then 4.
int32_t get_controller_count();

// Status records and the pattern for controllers 0 .. count - 1; ports with
// nothing connected get only their error byte set.
void get_controller_status(uint8_t* rdram, uint8_t* pattern, uint32_t status_array);

// The stick through the controller's octagonal gate: 82 on the axes, about
// 98 on the diagonals, truncated toward zero.
void get_analog_stick(float x, float y, int8_t* x_out, int8_t* y_out);

}  // namespace guestos
