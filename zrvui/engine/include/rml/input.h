#pragma once
// Key identifiers and modifier flags of the engine's keyboard input.
#include <cstdint>

namespace Rml::Input {

enum KeyIdentifier : uint8_t {
    KI_UNKNOWN = 0,
    KI_SPACE = 1,
    KI_0 = 2, KI_1, KI_2, KI_3, KI_4, KI_5, KI_6, KI_7, KI_8, KI_9,
    KI_A = 12, KI_B, KI_C, KI_D, KI_E, KI_F, KI_G, KI_H, KI_I, KI_J, KI_K, KI_L, KI_M,
    KI_N, KI_O, KI_P, KI_Q, KI_R, KI_S, KI_T, KI_U, KI_V, KI_W, KI_X, KI_Y, KI_Z,
    KI_OEM_1 = 38,       // ;
    KI_OEM_PLUS = 39,
    KI_OEM_COMMA = 40,
    KI_OEM_MINUS = 41,
    KI_OEM_PERIOD = 42,
    KI_OEM_2 = 43,       // /
    KI_OEM_3 = 44,       // `
    KI_OEM_4 = 45,       // [
    KI_OEM_5 = 46,       // backslash
    KI_OEM_6 = 47,       // ]
    KI_OEM_7 = 48,       // "
    KI_OEM_8 = 49,
    KI_OEM_102 = 50,
    KI_NUMPAD0 = 51, KI_NUMPAD1, KI_NUMPAD2, KI_NUMPAD3, KI_NUMPAD4,
    KI_NUMPAD5, KI_NUMPAD6, KI_NUMPAD7, KI_NUMPAD8, KI_NUMPAD9,
    KI_NUMPADENTER = 61,
    KI_MULTIPLY = 62,
    KI_ADD = 63,
    KI_SEPARATOR = 64,
    KI_SUBTRACT = 65,
    KI_DECIMAL = 66,
    KI_DIVIDE = 67,
    KI_OEM_NEC_EQUAL = 68,
    KI_BACK = 69,
    KI_TAB = 70,
    KI_CLEAR = 71,
    KI_RETURN = 72,
    KI_PAUSE = 73,
    KI_CAPITAL = 74,
    KI_KANA = 75, KI_HANGUL = 76, KI_JUNJA = 77, KI_FINAL = 78, KI_HANJA = 79, KI_KANJI = 80,
    KI_ESCAPE = 81,
    KI_CONVERT = 82, KI_NONCONVERT = 83, KI_ACCEPT = 84, KI_MODECHANGE = 85,
    KI_PRIOR = 86,
    KI_NEXT = 87,
    KI_END = 88,
    KI_HOME = 89,
    KI_LEFT = 90,
    KI_UP = 91,
    KI_RIGHT = 92,
    KI_DOWN = 93,
    KI_SELECT = 94, KI_PRINT = 95, KI_EXECUTE = 96, KI_SNAPSHOT = 97,
    KI_INSERT = 98,
    KI_DELETE = 99,
    KI_HELP = 100,
    KI_LWIN = 101, KI_RWIN = 102, KI_APPS = 103, KI_POWER = 104, KI_SLEEP = 105, KI_WAKE = 106,
    KI_F1 = 107, KI_F2, KI_F3, KI_F4, KI_F5, KI_F6, KI_F7, KI_F8, KI_F9, KI_F10, KI_F11, KI_F12,
    KI_F13 = 119, KI_F14, KI_F15, KI_F16, KI_F17, KI_F18, KI_F19, KI_F20, KI_F21, KI_F22, KI_F23, KI_F24,
    KI_NUMLOCK = 131,
    KI_SCROLL = 132,
    KI_LSHIFT = 138,
    KI_RSHIFT = 139,
    KI_LCONTROL = 140,
    KI_RCONTROL = 141,
    KI_LMENU = 142,
    KI_RMENU = 143,
    KI_LMETA = 175,
    KI_RMETA = 176,
};

enum KeyModifier : int {
    KM_CTRL = 1 << 0,
    KM_SHIFT = 1 << 1,
    KM_ALT = 1 << 2,
    KM_META = 1 << 3,
    KM_CAPSLOCK = 1 << 4,
    KM_NUMLOCK = 1 << 5,
    KM_SCROLLLOCK = 1 << 6,
};

}  // namespace Rml::Input
