#pragma once
// The engine's property numbering and the keyword lists of its keyword
// properties, in the order the property definitions give them.
#include <cstdint>

namespace Rml {

enum class PropertyId : uint8_t {
    Invalid,
    Display,
    Position,
    BoxSizing,
    Width,
    Height,
    MinWidth,
    MinHeight,
    MaxWidth,
    MaxHeight,
    Top,
    Right,
    Bottom,
    Left,
    MarginTop,
    MarginRight,
    MarginBottom,
    MarginLeft,
    PaddingTop,
    PaddingRight,
    PaddingBottom,
    PaddingLeft,
    BorderTopWidth,
    BorderRightWidth,
    BorderBottomWidth,
    BorderLeftWidth,
    BorderTopColor,
    BorderRightColor,
    BorderBottomColor,
    BorderLeftColor,
    BorderTopLeftRadius,
    BorderTopRightRadius,
    BorderBottomRightRadius,
    BorderBottomLeftRadius,
    OverflowX,
    OverflowY,
    Visibility,
    Opacity,
    Color,
    BackgroundColor,
    ImageColor,
    FontFamily,
    FontSize,
    FontStyle,
    FontWeight,
    LetterSpacing,
    LineHeight,
    TextAlign,
    TextTransform,
    WhiteSpace,
    Cursor,
    PointerEvents,
    Drag,
    TabIndex,
    Focus,
    NavUp,
    NavRight,
    NavDown,
    NavLeft,
    Transform,
    FlexDirection,
    FlexWrap,
    JustifyContent,
    AlignItems,
    FlexGrow,
    FlexShrink,
    FlexBasis,
    RowGap,
    ColumnGap,
    NumDefinedIds,
};

constexpr int NumPropertyIds = static_cast<int>(PropertyId::NumDefinedIds);

// Keyword values: each enumerator equals the index of its keyword in the
// property's keyword list.
namespace Style {
// The six table kinds reach the engine only through mods; layout treats
// them as block.
enum class Display : uint8_t {
    None, Block, Inline, InlineBlock, FlowRoot, Flex, InlineFlex,
    Table, InlineTable, TableRow, TableRowGroup, TableColumn, TableColumnGroup, TableCell
};
enum class Position : uint8_t { Static, Relative, Absolute, Fixed };
enum class BoxSizing : uint8_t { ContentBox, BorderBox };
enum class Overflow : uint8_t { Visible, Hidden, Auto, Scroll };
enum class Visibility : uint8_t { Visible, Hidden };
enum class FontStyle : uint8_t { Normal, Italic };
enum class TextAlign : uint8_t { Left, Right, Center, Justify };
enum class TextTransform : uint8_t { None, Capitalize, Uppercase, Lowercase };
enum class WhiteSpace : uint8_t { Normal, Pre, Nowrap, Prewrap, Preline };
enum class PointerEvents : uint8_t { None, Auto };
enum class Drag : uint8_t { None, Drag, DragDrop, Block, Clone };
enum class TabIndex : uint8_t { None, Auto };
enum class Focus : uint8_t { None, Auto };
enum class Nav : uint8_t { None, Auto };  // a nav-* property may also hold a string
enum class FlexDirection : uint8_t { Row, RowReverse, Column, ColumnReverse };
enum class FlexWrap : uint8_t { Nowrap, Wrap, WrapReverse };
enum class JustifyContent : uint8_t { FlexStart, FlexEnd, Center, SpaceBetween, SpaceAround, SpaceEvenly };
enum class AlignItems : uint8_t { FlexStart, FlexEnd, Center, Baseline, Stretch };
// font-weight keeps the weight itself as its keyword value (normal 400, bold 700).
enum class FontWeight : uint16_t { Auto = 0, Normal = 400, Bold = 700 };
// Length properties that accept "auto" (or "none" for max-width and
// max-height) hold it as this keyword.
constexpr int LengthAuto = 0;
}  // namespace Style

}  // namespace Rml
