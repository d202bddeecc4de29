/*
 * Turns calls from a mod into calls on the UI library. An export reads its arguments from the
 * guest registers, stack or memory, resolves numeric ids to styles and elements, makes the call
 * and puts any result back in a return register. Ids are looked up in the open context, so a mod
 * opens a context before using them, while the creating functions also take a context as their
 * first argument. Misuse found here ends the program through one fatal path that names the export.
 * Since an export is a plain function pointer with no data of its own, names and table rows reach
 * it as template arguments. The function at the end binds the exports to the names mods use.
 */
#include "zrvui/ui_api.h"

#include <array>
#include <optional>
#include <utility>

#include "api_call.h"
#include "guestos/error_handling.h"
#include "zrv/mods/exports.h"
#include "zrv/overlays.h"
#include "zrvui/button.h"
#include "zrvui/document.h"
#include "zrvui/label.h"
#include "zrvui/program_config.h"
#include "zrvui/radio.h"
#include "zrvui/slider.h"
#include "zrvui/text_input.h"
#include "zrvui/ui_driver.h"

namespace zrvui::api {

// The message comes first because quick_exit does not come back. Callers rely on this function
// never returning: they use a pointer right after the check that would have ended here. Note that
// quick_exit takes the line before the function name, the reverse of the order used here.
void fatal(const char* source, const char* function, int line, const std::string& reason) {
    fatal_message_box("Fatal error in mod - " + reason);
    guestos::error_handling::quick_exit(source, line, function, 1);
}

// The address is sign-extended to 64 bits before it becomes an offset, so 0x80001000 is passed on
// as 0xFFFFFFFF80001000. The sum is formed in 64 bits, and a range may end exactly at the end of
// memory: a 4 byte read is accepted up to offset kGuestMemorySize - 4 and refused one byte later.
void Call::check_range(int line, uint32_t address, uint64_t size, const char* what) const {
    const uint64_t offset = zrv::guest_offset(uint64_t(int64_t(int32_t(address))));
    if (offset + size > zrv::kGuestMemorySize) {
        fail(line, std::string(function) + " was given " + what + " outside guest memory");
    }
}

// The range check has to precede the load, which works straight on the host pointer rdram.
uint32_t Call::word(int line, uint32_t address) const {
    check_range(line, address, 4, "a word");
    return zrv::mem_wu(rdram, int32_t(address));
}

// r29 is the guest stack pointer. The first 16 bytes above it are the space the MIPS o32 calling
// convention reserves for the four register arguments, so the fifth argument (n = 0) is at r29 +
// 0x10 and the seventh (n = 2) at r29 + 0x18.
uint32_t Call::stack_word(int line, unsigned n) const {
    return word(line, uint32_t(ctx->r29) + 0x10 + 4 * n);
}

// Gives a host copy of the guest string, so the result does not change when the guest later reuses
// its memory.
std::string Call::text(int line, uint32_t address) const {
    std::string out;
    if (!zrv::mods::read_guest_string(rdram, uint64_t(int64_t(int32_t(address))), out)) {
        fail(line, std::string(function) + " was given a text outside guest memory");
    }
    return out;
}

// Takes four consecutive guest bytes, in address order, as the four fields of Color. Guest memory
// is kept as 32-bit words in host byte order, so guest byte k is found at its offset with the low
// two bits flipped. At offset 0x100 the bytes come from 0x103, 0x102, 0x101 and 0x100; an
// unaligned offset 0x102 gives 0x101, 0x100, 0x107 and 0x106.
Color Call::color(int line, uint32_t address) const {
    check_range(line, address, 4, "a colour");
    const uint32_t offset = zrv::guest_offset(uint64_t(int64_t(int32_t(address))));
    auto byte = [&](uint32_t k) { return rdram[(offset + k) ^ 3]; };
    return Color{byte(0), byte(1), byte(2), byte(3)};
}

// The two reserved values are tested before the lookup so that they are never taken for ids. -1 is
// answered without touching the context, so it works even when none is open; -2 does ask for the
// open context.
Style* resolve(uint32_t raw) {
    if (raw == kNoResource) return nullptr;
    if (raw == kRootResource) return get_current_context().get_root_element();
    return get_resource(ResourceId{raw});
}

// A null result means -1 or a plain style; an id the context lacks is dealt with inside
// get_resource. The cast is valid only because is_element was tested first.
Element* resolve_element(uint32_t raw) {
    Style* style = resolve(raw);
    return style != nullptr && style->is_element() ? static_cast<Element*>(style) : nullptr;
}

// Here -2 means the root of the context passed in, not of the open one as in resolve. Other ids
// still go through get_resource and so are looked up in the open context. -1 gives null, which the
// creating functions pass on as the parent.
Element* resolve_parent(const Call& call, int line, ContextId context, uint32_t raw) {
    if (raw == kNoResource) return nullptr;
    if (raw == kRootResource) return context.get_root_element();
    Style* style = get_resource(ResourceId{raw});
    if (!style->is_element()) call.fail(line, std::string(call.function) + " was given a style as the parent");
    return static_cast<Element*>(style);
}

}  // namespace zrvui::api

namespace zrvui {
namespace {

using api::Call;

// The source name given to quick_exit for failures raised by the exports below.
constexpr const char* kSource = "zrvui/src/api/ui_api";

// Each export is one instance of a template over its table entry, so that
// the plain function pointer still knows the export's name.
template <const char* const* Name>
Call call_of(uint8_t* rdram, zrv_context* ctx) {
    // Name is the address of one of the name constants below, so each instance has its export's
    // name built in and reading it needs no extra argument.
    return Call{rdram, ctx, *Name, kSource};
}

// Contexts.
void create_context_export(uint8_t*, zrv_context* ctx) {
    // The slot id is the handle a mod later passes back as a context argument; ContextId is
    // rebuilt from that number alone.
    zrv::set_return_s32(ctx, int32_t(create_context().slot_id));
}
// Opening decides where the ids in later calls are looked up, as the setters and value functions
// take no context argument.
void open_context_export(uint8_t*, zrv_context* ctx) { ContextId{uint32_t(zrv::get_arg_a0(ctx))}.open(); }
void close_context_export(uint8_t*, zrv_context* ctx) { ContextId{uint32_t(zrv::get_arg_a0(ctx))}.close(); }
// Answers -2 whatever context is given, and reads no argument. The real root is found only when
// the handle is used: a setter takes the root of the context open at that moment, a creating
// function the root of its own context argument.
void context_root_export(uint8_t*, zrv_context* ctx) { zrv::set_return_s32(ctx, int32_t(api::kRootResource)); }
void show_context_export(uint8_t*, zrv_context* ctx) { show_context(ContextId{uint32_t(zrv::get_arg_a0(ctx))}); }
void hide_context_export(uint8_t*, zrv_context* ctx) { hide_context(ContextId{uint32_t(zrv::get_arg_a0(ctx))}); }
// Any nonzero a1 counts as true, here and in the mouse variant.
void set_captures_input_export(uint8_t*, zrv_context* ctx) {
    ContextId{uint32_t(zrv::get_arg_a0(ctx))}.set_captures_input(zrv::get_arg_a1(ctx) != 0);
}
void set_captures_mouse_export(uint8_t*, zrv_context* ctx) {
    ContextId{uint32_t(zrv::get_arg_a0(ctx))}.set_captures_mouse(zrv::get_arg_a1(ctx) != 0);
}

// Creating functions: a0 the context, a1 the parent.
struct Creation {
    // The call is kept by value so that finish can still reach the return register once the
    // element is made.
    Call call;
    ContextId context;
    Element* parent;
};
// Context and parent are resolved before anything is created, so a style given as the parent ends
// the call with nothing made. The line reported for that is the one in this function; the export
// is told apart by the function name in the call.
Creation begin_creation(const Call& call) {
    const ContextId context = call.arg_context(0);
    return {call, context, api::resolve_parent(call, __LINE__, context, call.arg(1))};
}
// Returns the resource id, the number a mod passes to the setters and value functions. The pointer
// must not be null.
void finish(const Creation& c, Style* made) { c.call.set_return(made->get_resource_id().id); }

// These are named objects because a template argument can be the address of a static object but
// not a string literal. The same constants are used when registering, so a fatal report shows
// exactly the name the mod imported.
constexpr const char* kCreateStyle = "zrvui_create_style";
constexpr const char* kCreateElement = "zrvui_create_element";
constexpr const char* kCreateButton = "zrvui_create_button";
constexpr const char* kCreateLabel = "zrvui_create_label";
constexpr const char* kCreateTextInput = "zrvui_create_textinput";
constexpr const char* kCreatePasswordInput = "zrvui_create_passwordinput";
constexpr const char* kCreateLabelRadio = "zrvui_create_labelradio";
constexpr const char* kCreateSlider = "zrvui_create_slider";
constexpr const char* kDestroyElement = "zrvui_destroy_element";

// A style has no parent, so a1 is not read and begin_creation is not used.
void create_style_export(uint8_t* rdram, zrv_context* ctx) {
    const Call call = call_of<&kCreateStyle>(rdram, ctx);
    call.set_return(call.arg_context(0).create_style()->get_resource_id().id);
}
void create_element_export(uint8_t* rdram, zrv_context* ctx) {
    const Creation c = begin_creation(call_of<&kCreateElement>(rdram, ctx));
    finish(c, c.context.create_element<Element>(c.parent, 0u, std::string("div"), false));
}
void create_button_export(uint8_t* rdram, zrv_context* ctx) {
    const Creation c = begin_creation(call_of<&kCreateButton>(rdram, ctx));
    // The text needs a named local: the constructor gets only a view of it, which has to stay
    // valid throughout the creation.
    const std::string text = c.call.text(__LINE__, c.call.arg(2));
    finish(c, c.context.create_element<Button>(c.parent, std::string_view(text), ButtonStyle(c.call.arg(3)), 72));
}
void create_label_export(uint8_t* rdram, zrv_context* ctx) {
    const Creation c = begin_creation(call_of<&kCreateLabel>(rdram, ctx));
    const std::string text = c.call.text(__LINE__, c.call.arg(2));
    finish(c, c.context.create_element<Label>(c.parent, std::string_view(text), LabelStyle(c.call.arg(3))));
}
void create_textinput_export(uint8_t* rdram, zrv_context* ctx) {
    const Creation c = begin_creation(call_of<&kCreateTextInput>(rdram, ctx));
    finish(c, c.context.create_element<TextInput>(c.parent, true));
}
// The same widget as the text input; only the flag differs.
void create_passwordinput_export(uint8_t* rdram, zrv_context* ctx) {
    const Creation c = begin_creation(call_of<&kCreatePasswordInput>(rdram, ctx));
    finish(c, c.context.create_element<TextInput>(c.parent, false));
}
// a2 is the guest address of an array of a3 string addresses, so option i takes two reads: the
// word at list + 4 * i, then the text it points to. Option 2 has its address at list + 8. With a
// count of 0 the list is never read and the radio has no options. An address outside guest memory
// is fatal, so a mod never gets the id of a half-filled radio.
void create_labelradio_export(uint8_t* rdram, zrv_context* ctx) {
    const Creation c = begin_creation(call_of<&kCreateLabelRadio>(rdram, ctx));
    const uint32_t list = c.call.arg(2);
    const uint32_t count = c.call.arg(3);
    Radio* radio = c.context.create_element<Radio>(c.parent);
    for (uint32_t i = 0; i < count; ++i) {
        radio->add_option(c.call.text(__LINE__, c.call.word(__LINE__, list + 4 * i)));
    }
    finish(c, radio);
}
// Seven arguments: context, parent, type and minimum in registers, then maximum, step and value as
// stack words 0 to 2. The floats arrive as bit patterns in integer slots, so they are
// reinterpreted, not converted: the word 0x3F800000 is 1.0.
void create_slider_export(uint8_t* rdram, zrv_context* ctx) {
    const Creation c = begin_creation(call_of<&kCreateSlider>(rdram, ctx));
    const float minimum = c.call.arg_float(3);
    const float maximum = std::bit_cast<float>(c.call.stack_word(__LINE__, 0));
    const float step = std::bit_cast<float>(c.call.stack_word(__LINE__, 1));
    const float value = std::bit_cast<float>(c.call.stack_word(__LINE__, 2));
    // The stack words are read above this point, so a bad stack address ends the call before a
    // slider exists.
    Slider* slider = c.context.create_element<Slider>(c.parent, SliderType(c.call.arg(2)));
    slider->set_min_value(minimum);
    slider->set_max_value(maximum);
    slider->set_step_value(step);
    // The value goes in last, when the requested range and step are already in place.
    slider->set_value(value);
    finish(c, slider);
}
// a0 is the parent and a1 the child to destroy. The parent may be -2, the open context's root, but
// -1 or a style is fatal, and so is a child that remove_child does not accept for this parent.
void destroy_element_export(uint8_t* rdram, zrv_context* ctx) {
    const Call call = call_of<&kDestroyElement>(rdram, ctx);
    Element* parent = api::resolve_element(call.arg(0));
    if (parent == nullptr) {
        call.fail(__LINE__, "attempted to remove child from non-element or element not found in context");
    }
    if (!parent->remove_child(ResourceId{call.arg(1)}, true)) {
        call.fail(__LINE__, "attempted to remove child from wrong parent");
    }
}

// Style setters: a0 a style or element; -1 does nothing.
struct LengthSetter {
    // One row per export with a length: a1 holds the float's bits and a2 the unit. The setter is a
    // member pointer, so one function body serves the whole table.
    const char* name;
    void (Style::*set)(float, Unit);
};
// A row's index becomes a template argument of setter_export. The array's size is deduced and
// registration walks it, so adding a row is all a new export of this shape needs.
constexpr std::array kLengths{
    LengthSetter{"zrvui_set_left", &Style::set_left},
    LengthSetter{"zrvui_set_top", &Style::set_top},
    LengthSetter{"zrvui_set_right", &Style::set_right},
    LengthSetter{"zrvui_set_bottom", &Style::set_bottom},
    LengthSetter{"zrvui_set_width", &Style::set_width},
    LengthSetter{"zrvui_set_height", &Style::set_height},
    LengthSetter{"zrvui_set_min_width", &Style::set_min_width},
    LengthSetter{"zrvui_set_min_height", &Style::set_min_height},
    LengthSetter{"zrvui_set_max_width", &Style::set_max_width},
    LengthSetter{"zrvui_set_max_height", &Style::set_max_height},
    LengthSetter{"zrvui_set_padding", &Style::set_padding},
    LengthSetter{"zrvui_set_padding_left", &Style::set_padding_left},
    LengthSetter{"zrvui_set_padding_top", &Style::set_padding_top},
    LengthSetter{"zrvui_set_padding_right", &Style::set_padding_right},
    LengthSetter{"zrvui_set_padding_bottom", &Style::set_padding_bottom},
    LengthSetter{"zrvui_set_margin", &Style::set_margin},
    LengthSetter{"zrvui_set_margin_left", &Style::set_margin_left},
    LengthSetter{"zrvui_set_margin_top", &Style::set_margin_top},
    LengthSetter{"zrvui_set_margin_right", &Style::set_margin_right},
    LengthSetter{"zrvui_set_margin_bottom", &Style::set_margin_bottom},
    LengthSetter{"zrvui_set_border_width", &Style::set_border_width},
    LengthSetter{"zrvui_set_border_left_width", &Style::set_border_left_width},
    LengthSetter{"zrvui_set_border_top_width", &Style::set_border_top_width},
    LengthSetter{"zrvui_set_border_right_width", &Style::set_border_right_width},
    LengthSetter{"zrvui_set_border_bottom_width", &Style::set_border_bottom_width},
    LengthSetter{"zrvui_set_border_radius", &Style::set_border_radius},
    LengthSetter{"zrvui_set_border_top_left_radius", &Style::set_border_top_left_radius},
    LengthSetter{"zrvui_set_border_top_right_radius", &Style::set_border_top_right_radius},
    LengthSetter{"zrvui_set_border_bottom_left_radius", &Style::set_border_bottom_left_radius},
    LengthSetter{"zrvui_set_border_bottom_right_radius", &Style::set_border_bottom_right_radius},
    LengthSetter{"zrvui_set_flex_basis", &Style::set_flex_basis},
    LengthSetter{"zrvui_set_font_size", &Style::set_font_size},
    LengthSetter{"zrvui_set_letter_spacing", &Style::set_letter_spacing},
    LengthSetter{"zrvui_set_line_height", &Style::set_line_height},
    LengthSetter{"zrvui_set_gap", &Style::set_gap},
    LengthSetter{"zrvui_set_row_gap", &Style::set_row_gap},
    LengthSetter{"zrvui_set_column_gap", &Style::set_column_gap},
};

// These exports read nothing beyond a0.
struct AutoSetter {
    const char* name;
    void (Style::*set)();
};
constexpr std::array kAutos{
    AutoSetter{"zrvui_set_width_auto", &Style::set_width_auto},
    AutoSetter{"zrvui_set_height_auto", &Style::set_height_auto},
    AutoSetter{"zrvui_set_margin_auto", &Style::set_margin_auto},
    AutoSetter{"zrvui_set_margin_left_auto", &Style::set_margin_left_auto},
    AutoSetter{"zrvui_set_margin_top_auto", &Style::set_margin_top_auto},
    AutoSetter{"zrvui_set_margin_right_auto", &Style::set_margin_right_auto},
    AutoSetter{"zrvui_set_margin_bottom_auto", &Style::set_margin_bottom_auto},
    AutoSetter{"zrvui_set_flex_basis_auto", &Style::set_flex_basis_auto},
};

// The colour is passed by address: a1 points to four bytes in guest memory and is not a packed
// colour value.
struct ColorSetter {
    const char* name;
    void (Style::*set)(Color);
};
constexpr std::array kColors{
    ColorSetter{"zrvui_set_background_color", &Style::set_background_color},
    ColorSetter{"zrvui_set_border_color", &Style::set_border_color},
    ColorSetter{"zrvui_set_border_left_color", &Style::set_border_left_color},
    ColorSetter{"zrvui_set_border_top_color", &Style::set_border_top_color},
    ColorSetter{"zrvui_set_border_right_color", &Style::set_border_right_color},
    ColorSetter{"zrvui_set_border_bottom_color", &Style::set_border_bottom_color},
    ColorSetter{"zrvui_set_color", &Style::set_color},
};

// A float in a1 without a unit.
struct NumberSetter {
    const char* name;
    void (Style::*set)(float);
};
constexpr std::array kNumbers{
    NumberSetter{"zrvui_set_opacity", &Style::set_opacity},
    NumberSetter{"zrvui_set_flex_grow", &Style::set_flex_grow},
    NumberSetter{"zrvui_set_flex_shrink", &Style::set_flex_shrink},
};

// A keyword value below count is the enumeration's own; others give the
// fallback, or change nothing without one.
template <typename E>
void keyword(Style& style, void (Style::*set)(E), uint32_t value, uint32_t count, std::optional<E> fallback) {
    // The value is unsigned, so a mod's -1 arrives as 0xFFFFFFFF and counts as too large. With
    // display's count of 14, 13 is cast to the enumeration while 14 gives Block; with position's
    // count of 2 and no fallback, 2 leaves the style as it was. The count is what keeps the cast
    // within the enumeration, so it has to follow any change to the enumerators.
    if (value < count) {
        (style.*set)(E(value));
    } else if (fallback) {
        (style.*set)(*fallback);
    }
}

// The setters take different enumeration types, which one member pointer type cannot cover.
// Lambdas without captures convert to a plain function pointer and hide that difference, so the
// rows can share one array.
struct KeywordSetter {
    const char* name;
    void (*apply)(Style&, uint32_t);
};
// In each row the number is the count of accepted values, and the last argument is the fallback,
// with {} for none. The enumeration is named explicitly because a bare {} or enumerator would not
// convert to the optional parameter if the type were deduced from it.
constexpr std::array kKeywords{
    KeywordSetter{"zrvui_set_visibility",
                  [](Style& s, uint32_t v) { keyword<Visibility>(s, &Style::set_visibility, v, 2, {}); }},
    KeywordSetter{"zrvui_set_position",
                  [](Style& s, uint32_t v) { keyword<Position>(s, &Style::set_position, v, 2, {}); }},
    KeywordSetter{"zrvui_set_cursor", [](Style& s, uint32_t v) { keyword<Cursor>(s, &Style::set_cursor, v, 2, {}); }},
    KeywordSetter{"zrvui_set_display",
                  [](Style& s, uint32_t v) { keyword<Display>(s, &Style::set_display, v, 14, Display::Block); }},
    KeywordSetter{"zrvui_set_justify_content",
                  [](Style& s, uint32_t v) {
                      keyword<JustifyContent>(s, &Style::set_justify_content, v, 6, JustifyContent::FlexStart);
                  }},
    KeywordSetter{"zrvui_set_flex_direction",
                  [](Style& s, uint32_t v) { keyword<FlexDirection>(s, &Style::set_flex_direction, v, 4, {}); }},
    KeywordSetter{"zrvui_set_align_items",
                  [](Style& s, uint32_t v) {
                      keyword<AlignItems>(s, &Style::set_align_items, v, 5, AlignItems::FlexStart);
                  }},
    KeywordSetter{"zrvui_set_overflow",
                  [](Style& s, uint32_t v) { keyword<Overflow>(s, &Style::set_overflow, v, 4, Overflow::Visible); }},
    KeywordSetter{"zrvui_set_overflow_x",
                  [](Style& s, uint32_t v) { keyword<Overflow>(s, &Style::set_overflow_x, v, 4, Overflow::Visible); }},
    KeywordSetter{"zrvui_set_overflow_y",
                  [](Style& s, uint32_t v) { keyword<Overflow>(s, &Style::set_overflow_y, v, 4, Overflow::Visible); }},
    KeywordSetter{"zrvui_set_font_style",
                  [](Style& s, uint32_t v) { keyword<FontStyle>(s, &Style::set_font_style, v, 2, {}); }},
    KeywordSetter{"zrvui_set_text_align",
                  [](Style& s, uint32_t v) { keyword<TextAlign>(s, &Style::set_text_align, v, 4, TextAlign::Left); }},
    KeywordSetter{"zrvui_set_drag", [](Style& s, uint32_t v) { keyword<Drag>(s, &Style::set_drag, v, 5, Drag::None); }},
    KeywordSetter{"zrvui_set_tab_index",
                  [](Style& s, uint32_t v) { keyword<TabIndex>(s, &Style::set_tab_index, v, 2, TabIndex::None); }},
};

// One overload per row type; setter_export picks it through the type of the row, so a new kind of
// table needs its own apply.
void apply(const LengthSetter& setter, Style& s, const Call& call) {
    (s.*setter.set)(call.arg_float(1), Unit(call.arg(2)));
}
void apply(const AutoSetter& setter, Style& s, const Call&) { (s.*setter.set)(); }
// Unlike the other overloads this one reads guest memory, so it can end in a fatal error.
void apply(const ColorSetter& setter, Style& s, const Call& call) {
    (s.*setter.set)(call.color(__LINE__, call.arg(1)));
}
void apply(const NumberSetter& setter, Style& s, const Call& call) { (s.*setter.set)(call.arg_float(1)); }
void apply(const KeywordSetter& setter, Style& s, const Call& call) { setter.apply(s, call.arg(1)); }

template <auto& Table, size_t I>
void setter_export(uint8_t* rdram, zrv_context* ctx) {
    const Call call{rdram, ctx, Table[I].name, kSource};
    // With -1 in a0 the remaining arguments are not looked at, so even a bad colour address has no
    // effect then.
    if (Style* s = api::resolve(call.arg(0))) apply(Table[I], *s, call);
}
// The fold registers one instance per index: for kLengths, index 0 binds "zrvui_set_left" to
// setter_export<kLengths, 0>, and so on in row order.
template <auto& Table, size_t... I>
void register_table(std::index_sequence<I...>) {
    (zrv::overlays::register_base_export(Table[I].name, &setter_export<Table, I>), ...);
}
// Builds the indices 0 to size - 1 from the table itself, so no separate count has to be kept in
// step.
template <auto& Table>
void register_table() {
    register_table<Table>(std::make_index_sequence<Table.size()>());
}

// Stands outside the tables because its argument is a plain integer, neither a float nor a
// keyword. Only the low 16 bits of a1 are used, so 65936 sets a weight of 400. As with the table
// setters, -1 changes nothing.
void font_weight_export(uint8_t*, zrv_context* ctx) {
    if (Style* s = api::resolve(uint32_t(zrv::get_arg_a0(ctx)))) s->set_font_weight(uint16_t(zrv::get_arg_a1(ctx)));
}

// Values, texts, navigation and callbacks: a0 must be an element.
Element* element_or_fail(const Call& call, int line, const char* reason) {
    // The result is never null, because fail does not return; the callers below use it without a
    // test. Unlike in the setters, -1 is fatal here. The line is passed in so that the report
    // points at the export and not at this helper.
    Element* element = api::resolve_element(call.arg(0));
    if (element == nullptr) call.fail(line, reason);
    return element;
}

constexpr const char* kGetValueU32 = "zrvui_get_input_value_u32";
constexpr const char* kGetValueFloat = "zrvui_get_input_value_float";
constexpr const char* kGetInputText = "zrvui_get_input_text";
constexpr const char* kSetValueU32 = "zrvui_set_input_value_u32";
constexpr const char* kSetValueFloat = "zrvui_set_input_value_float";
constexpr const char* kSetInputText = "zrvui_set_input_text";
constexpr const char* kSetText = "zrvui_set_text";
constexpr const char* kSetNavAuto = "zrvui_set_nav_auto";
constexpr const char* kSetNavNone = "zrvui_set_nav_none";
constexpr const char* kSetNav = "zrvui_set_nav";
constexpr const char* kRegisterCallback = "zrvui_register_callback";

// Shared by the u32 and float variants; only the function name in the report tells them apart.
constexpr const char* kGetValueReason = "attempted to get value of non-element or element not found in context";
constexpr const char* kSetValueReason = "attempted to set value of non-element or element not found in context";
constexpr const char* kNavReason = "attempted to set navigation on non-element or element not found in context";

void get_input_value_u32_export(uint8_t* rdram, zrv_context* ctx) {
    const Call call = call_of<&kGetValueU32>(rdram, ctx);
    call.set_return(element_or_fail(call, __LINE__, kGetValueReason)->get_input_value_u32());
}
// A float result goes to the floating-point return register: its bits are written to the low word
// of f0, and the integer return register is left alone.
void get_input_value_float_export(uint8_t* rdram, zrv_context* ctx) {
    const Call call = call_of<&kGetValueFloat>(rdram, ctx);
    ctx->f0.u32l = std::bit_cast<uint32_t>(element_or_fail(call, __LINE__, kGetValueReason)->get_input_value_float());
}
void get_input_text_export(uint8_t* rdram, zrv_context* ctx) {
    const Call call = call_of<&kGetInputText>(rdram, ctx);
    Element* element = element_or_fail(
        call, __LINE__, "attempted to get input text of non-element or element not found in context");
    zrv::mods::return_string(rdram, ctx, element->get_input_text());
}
void set_input_value_u32_export(uint8_t* rdram, zrv_context* ctx) {
    const Call call = call_of<&kSetValueU32>(rdram, ctx);
    element_or_fail(call, __LINE__, kSetValueReason)->set_input_value(ElementValue{call.arg(1)});
}
// Reads the same register as the u32 variant but takes its bits as a float. The word 0x3F800000 is
// 1.0 here and 1065353216 there, so a mod has to call the variant that matches what it passes.
void set_input_value_float_export(uint8_t* rdram, zrv_context* ctx) {
    const Call call = call_of<&kSetValueFloat>(rdram, ctx);
    element_or_fail(call, __LINE__, kSetValueReason)->set_input_value(ElementValue{call.arg_float(1)});
}
void set_input_text_export(uint8_t* rdram, zrv_context* ctx) {
    const Call call = call_of<&kSetInputText>(rdram, ctx);
    Element* element = element_or_fail(
        call, __LINE__, "attempted to set input text of non-element or element not found in context");
    // The text is read only after the element is known to be good, so with both arguments wrong it
    // is the element that gets reported.
    element->set_input_text(call.text(__LINE__, call.arg(1)));
}
void set_text_export(uint8_t* rdram, zrv_context* ctx) {
    const Call call = call_of<&kSetText>(rdram, ctx);
    Element* element =
        element_or_fail(call, __LINE__, "attempted to set text of non-element or element not found in context");
    element->set_text(call.text(__LINE__, call.arg(1)));
}
void set_nav_auto_export(uint8_t* rdram, zrv_context* ctx) {
    const Call call = call_of<&kSetNavAuto>(rdram, ctx);
    // The result is dropped on purpose: the call is made for its demand that a context be open. A
    // handle of -1 is answered without asking for the context, so without this line a missing
    // context would be reported as a bad element.
    get_current_context();
    element_or_fail(call, __LINE__, kNavReason)->set_nav_auto(NavDirection(call.arg(1)));
}
void set_nav_none_export(uint8_t* rdram, zrv_context* ctx) {
    const Call call = call_of<&kSetNavNone>(rdram, ctx);
    get_current_context();
    element_or_fail(call, __LINE__, kNavReason)->set_nav_none(NavDirection(call.arg(1)));
}
void set_nav_export(uint8_t* rdram, zrv_context* ctx) {
    const Call call = call_of<&kSetNav>(rdram, ctx);
    get_current_context();
    Element* element = element_or_fail(call, __LINE__, kNavReason);
    // The target is looked up in the open context like a0, and -1 is refused; set_nav_none is the
    // export for a direction without a target.
    Element* target = api::resolve_element(call.arg(2));
    if (target == nullptr) {
        call.fail(__LINE__,
                  "attempted to set element navigation to non-element or target element not found in context");
    }
    // The target is handed over by its element id, not by the resource id the mod used.
    element->set_nav(NavDirection(call.arg(1)), target->get_id());
}
void register_callback_export(uint8_t* rdram, zrv_context* ctx) {
    const Call call = call_of<&kRegisterCallback>(rdram, ctx);
    // The open context is fetched before the element, so a missing context is reported first, and
    // it is then stored with the callback: the registration belongs to the context open now,
    // whichever is open later.
    const ContextId context = get_current_context();
    Element* element = element_or_fail(
        call, __LINE__, "attempted to register callback on non-element or element not found in context");
    element->register_callback(context, call.arg(1), call.arg(2));
}

}  // namespace

// The strings bound here are the names mods import, so renaming one breaks the mods that use it.
void register_ui_exports() {
    using zrv::overlays::register_base_export;
    // The context exports have their names written in place: they build no Call and so never need
    // the name for a report.
    register_base_export("zrvui_create_context", create_context_export);
    register_base_export("zrvui_open_context", open_context_export);
    register_base_export("zrvui_close_context", close_context_export);
    register_base_export("zrvui_context_root", context_root_export);
    register_base_export("zrvui_show_context", show_context_export);
    register_base_export("zrvui_hide_context", hide_context_export);
    register_base_export("zrvui_set_context_captures_input", set_captures_input_export);
    register_base_export("zrvui_set_context_captures_mouse", set_captures_mouse_export);

    register_base_export(kCreateStyle, create_style_export);
    register_base_export(kCreateElement, create_element_export);
    register_base_export(kCreateButton, create_button_export);
    register_base_export(kCreateLabel, create_label_export);
    register_base_export(kCreateTextInput, create_textinput_export);
    register_base_export(kCreatePasswordInput, create_passwordinput_export);
    register_base_export(kCreateLabelRadio, create_labelradio_export);
    register_base_export(kCreateSlider, create_slider_export);
    register_base_export(kDestroyElement, destroy_element_export);

    // Each line registers a whole table, one export per row.
    register_table<kLengths>();
    register_table<kAutos>();
    register_table<kColors>();
    register_table<kNumbers>();
    register_base_export("zrvui_set_font_weight", font_weight_export);
    register_table<kKeywords>();

    register_base_export(kGetValueU32, get_input_value_u32_export);
    register_base_export(kGetValueFloat, get_input_value_float_export);
    register_base_export(kGetInputText, get_input_text_export);
    register_base_export(kSetValueU32, set_input_value_u32_export);
    register_base_export(kSetValueFloat, set_input_value_float_export);
    register_base_export(kSetInputText, set_input_text_export);
    register_base_export(kSetText, set_text_export);
    register_base_export(kSetNavAuto, set_nav_auto_export);
    register_base_export(kSetNavNone, set_nav_none_export);
    register_base_export(kSetNav, set_nav_export);
    register_base_export(kRegisterCallback, register_callback_export);

    // Kept at the end, as api_call.h states that the image functions are registered last.
    api::register_image_exports();
}

}  // namespace zrvui
