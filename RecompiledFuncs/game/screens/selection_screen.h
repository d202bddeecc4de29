#pragma once
// Guest addresses shared by the selection screen, its selectors and its
// previews (sign-extended, as loaded).
#include <cstdint>
#include "game/common/game_data.h"

namespace recompiled::game::selection {

inline constexpr int32_t kActive = int32_t(0x800FA612);       // 1 while the grid is up
inline constexpr int32_t extra_screen_flag = int32_t(0x800FA610);  // 1 opens the extra screen
// The second hidden input's flag. Its place in the game is not known; it
// is kept here, next to the other two flags.
inline constexpr int32_t second_extra_flag = int32_t(0x800FA614);
inline constexpr int32_t announced_mask = int32_t(0x80169C52);
inline constexpr int32_t cell_table = int32_t(0x800A2940);  // 12-byte cells, zero word ends
struct CellEntry {
    static constexpr int32_t size = 12;
    static constexpr int32_t value = 8;
};

inline constexpr int32_t kScreenProcess = 7;
inline constexpr int32_t kFirstSelector = 13;
inline constexpr int32_t kLastSelector = 18;

// Screen process fields.
inline constexpr int32_t kGridHead = 0x3CC;
inline constexpr int32_t kGridTail = 0x41C;
inline constexpr int32_t kScreenState = 0x414;
inline constexpr int32_t kJoined = 0x438;
inline constexpr int32_t kTimeout = 0x444;

// Grid object fields.
inline constexpr int32_t kObjCellValue = 0x34;

// Selector process fields.
inline constexpr int32_t kSelInput = 0x3B8;
inline constexpr int32_t kSelSlot = 0x3BC;
inline constexpr int32_t kSel3C0 = 0x3C0;
inline constexpr int32_t kSelChosen = 0x3CC;
inline constexpr int32_t kSelCycler = 0x3D0;
inline constexpr int32_t kSelTag = 0x3D8;
inline constexpr int32_t kSelChoice = 0x3E0;
inline constexpr int32_t kSelPreview = 0x3E4;
inline constexpr int32_t kSelEntry = 0x3E8;
inline constexpr int32_t kSelCycler2 = 0x3EC;
inline constexpr int32_t kSelSide = 0x408;
inline constexpr int32_t kSelCursor = 0x418;
inline constexpr int32_t kSelBefore = 0x424;  // u16 at +0x426: the value before a move
inline constexpr int32_t kSelMarkDy = 0x434;     // the mark's y below the cursor
inline constexpr int32_t kSelConfirmed = 0x438;
inline constexpr int32_t kSelRepeat = 0x440;

// SelectorEntry fields.
inline constexpr int32_t kEntryCycle = 0x04;
inline constexpr int32_t kEntryInput = 0x08;
inline constexpr int32_t kEntryChoice = 0x0C;
inline constexpr int32_t kEntry3C0 = 0x10;
inline constexpr int32_t kEntryPreviewRoutine = 0x14;
inline constexpr int32_t kEntryStart = 0x18;
inline constexpr int32_t kEntryConfirm = 0x1C;
inline constexpr int32_t kEntryCursorArg = 0x20;
inline constexpr int32_t kEntryTag = 0x24;
inline constexpr int32_t kEntryCursorDy = 0x26;
inline constexpr int32_t kEntryPreviewId = 0x28;
inline constexpr int32_t kEntryPreviewX = 0x2A;
inline constexpr int32_t kEntryPreviewDepth = 0x2C;
inline constexpr int32_t kEntryPreviewDy = 0x2E;

// The object of preview process `preview` when it made one: its +0x418 is
// in the object list. A preview that made none keeps the word its creator
// had (an object of another list, or 0).
inline gpr preview_object(uint8_t* rdram, gpr preview) {
    const gpr o = MEM_W(data::GameProcess::owner, preview);
    for (gpr r = MEM_W(0, data::object_list); r != 0; r = MEM_W(0, r)) {
        if (r == o) {
            return o;
        }
    }
    return 0;
}

inline constexpr int32_t kSelectorEntry = int32_t(0x80007180);
inline constexpr int32_t kSelectorLoop = int32_t(0x800072F4);
inline constexpr int32_t kSelectorConfirm = int32_t(0x80007928);

}  // namespace recompiled::game::selection
