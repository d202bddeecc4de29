#pragma once
// The show entries that only pass fixed arguments, one row each; the
// entries are expanded from these rows, and their tests read the same rows.

// Caption and one demonstration fight: entry, fight record, caption text,
// heading text.
#define ZRV_DEMONSTRATION_SHOWS(X)                              \
    X(func_8003506C, 0x800A6854, 0x800A638C, 0x800A6518)       \
    X(func_800350A0, 0x800A692C, 0x800A63A8, 0x800A6518)       \
    X(func_800350D4, 0x800A69EC, 0x800A63C4, 0x800A6518)       \
    X(func_80035108, 0x800A6B3C, 0x800A63E4, 0x800A6518)       \
    X(func_8003513C, 0x800A6C14, 0x800A6400, 0x800A6518)       \
    X(func_80035170, 0x800A6CD4, 0x800A641C, 0x800A6518)       \
    X(func_800351A4, 0x800A6D7C, 0x800A6438, 0x800A6518)       \
    X(func_800351D8, 0x800A6E24, 0x800A6458, 0x800A656C)       \
    X(func_8003520C, 0x800A6EFC, 0x800A6474, 0x800A656C)       \
    X(func_80035240, 0x800A6FD4, 0x800A6490, 0x800A656C)       \
    X(func_80035274, 0x800A70F4, 0x800A64B0, 0x800A65BC)       \
    X(func_800352A8, 0x800A725C, 0x800A64CC, 0x800A6600)

// Caption and a series of fights over a character range: entry, caption
// text, first and last character.
#define ZRV_SERIES_SHOWS(X)                  \
    X(func_80034E4C, 0x800A6314, 0, 7)       \
    X(func_80034ED4, 0x800A6330, 8, 14)      \
    X(func_80034F5C, 0x800A634C, 15, 21)     \
    X(func_80034FE4, 0x800A636C, 22, 26)

// One-player game starts: entry, fight table, level value.
#define ZRV_PRESET_STARTS(X)           \
    X(func_800354EC, 0x800A623C, 6)    \
    X(func_8003552C, 0x800A6244, 9)    \
    X(func_8003556C, 0x800A6248, 5)    \
    X(func_800355AC, 0x800A624C, 5)    \
    X(func_800355EC, 0x800A6250, 6)    \
    X(func_8003562C, 0x800A6240, 9)

// One-player game starts against a fixed character: entry, character.
#define ZRV_FIXED_OPPONENT_STARTS(X) \
    X(func_800356F0, 23)             \
    X(func_80035710, 27)             \
    X(func_80035730, 20)
