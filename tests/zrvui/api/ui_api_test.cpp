// The UI's exports called as mod code calls them: by name through the
// export table, arguments in the guest registers, stack and memory.
#include <unistd.h>

#include <array>
#include <bit>
#include <vector>

#include "api_fixture.h"
#include "rml/types.h"
#include "ui_fixture.h"
#include "zrv/heap.h"
#include "zrvui/button.h"
#include "zrvui/label.h"
#include "zrvui/radio.h"
#include "zrvui/slider.h"
#include "zrvui/ui_callbacks.h"

namespace {

using namespace zrvui;

// The id -1. Passed as a parent it creates an element without one.
constexpr uint32_t kNone = 0xFFFFFFFFu;
// Scratch address for texts; each text_arg call without an address overwrites the text before it.
constexpr uint32_t kText = 0x80100000u;
constexpr uint32_t kList = 0x80101000u;

// Joins the UI fixture, which supplies the context `id` and its `root`, with the guest calls, so a
// test can act through an export and then inspect the native object behind the returned id.
class ApiTest : public zrvtest::UiTest, public zrvtest::GuestCalls {
protected:
    Style* resource(uint32_t raw) { return get_resource(ResourceId{raw}); }
    // Yields null when the id names a resource of another type, so tests check the result before
    // they use it.
    template <typename T>
    T* as(uint32_t raw) {
        return dynamic_cast<T*>(resource(raw));
    }
    // Returns the address so that the text can be written inside the argument list of a call. Two
    // texts needed at once must be given different addresses.
    uint32_t text_arg(const std::string& text, uint32_t at = kText) {
        put_text(at, text);
        return at;
    }
    uint32_t button(uint32_t parent = kNone) { return call32("zrvui_create_button", id.slot_id, parent, text_arg("Go"), 0); }
    uint32_t label(uint32_t parent = kNone) {
        return call32("zrvui_create_label", id.slot_id, parent, text_arg("Name"), 1);
    }
    // The death's output, stdout included (the message box prints there).
    template <typename F>
    void expect_fatal(F&& misuse, const std::string& message) {
        // The misuse runs in a child process, so a context it closes or a register it changes
        // stays as it was for the rest of the test. Only stderr is matched, hence the dup2 of
        // stdout onto it. A misuse that returns exits with 0 and fails the expectation.
        EXPECT_EXIT(
            {
                dup2(2, 1);
                misuse();
                std::fprintf(stderr, "an export ran after the misuse\n");
                std::exit(0);
            },
            testing::ExitedWithCode(1), testing::HasSubstr(message));
    }
};

TEST(ApiNames, EveryNameIsInTheExportTable) {
    static const char* const names[] = {
        "zrvui_create_context", "zrvui_open_context", "zrvui_close_context", "zrvui_context_root",
        "zrvui_show_context", "zrvui_hide_context", "zrvui_set_context_captures_input",
        "zrvui_set_context_captures_mouse", "zrvui_create_style", "zrvui_create_element", "zrvui_create_button",
        "zrvui_create_label", "zrvui_create_textinput", "zrvui_create_passwordinput", "zrvui_create_labelradio",
        "zrvui_create_slider", "zrvui_destroy_element", "zrvui_set_left", "zrvui_set_top", "zrvui_set_right",
        "zrvui_set_bottom", "zrvui_set_width", "zrvui_set_height", "zrvui_set_min_width", "zrvui_set_min_height",
        "zrvui_set_max_width", "zrvui_set_max_height", "zrvui_set_padding", "zrvui_set_padding_left",
        "zrvui_set_padding_top", "zrvui_set_padding_right", "zrvui_set_padding_bottom", "zrvui_set_margin",
        "zrvui_set_margin_left", "zrvui_set_margin_top", "zrvui_set_margin_right", "zrvui_set_margin_bottom",
        "zrvui_set_border_width", "zrvui_set_border_left_width", "zrvui_set_border_top_width",
        "zrvui_set_border_right_width", "zrvui_set_border_bottom_width", "zrvui_set_border_radius",
        "zrvui_set_border_top_left_radius", "zrvui_set_border_top_right_radius",
        "zrvui_set_border_bottom_left_radius", "zrvui_set_border_bottom_right_radius", "zrvui_set_flex_basis",
        "zrvui_set_font_size", "zrvui_set_letter_spacing", "zrvui_set_line_height", "zrvui_set_gap",
        "zrvui_set_row_gap", "zrvui_set_column_gap", "zrvui_set_width_auto", "zrvui_set_height_auto",
        "zrvui_set_margin_auto", "zrvui_set_margin_left_auto", "zrvui_set_margin_top_auto",
        "zrvui_set_margin_right_auto", "zrvui_set_margin_bottom_auto", "zrvui_set_flex_basis_auto",
        "zrvui_set_background_color", "zrvui_set_border_color", "zrvui_set_border_left_color",
        "zrvui_set_border_top_color", "zrvui_set_border_right_color", "zrvui_set_border_bottom_color",
        "zrvui_set_color", "zrvui_set_opacity", "zrvui_set_flex_grow", "zrvui_set_flex_shrink",
        "zrvui_set_font_weight", "zrvui_set_visibility", "zrvui_set_position", "zrvui_set_cursor",
        "zrvui_set_display", "zrvui_set_justify_content", "zrvui_set_flex_direction", "zrvui_set_align_items",
        "zrvui_set_overflow", "zrvui_set_overflow_x", "zrvui_set_overflow_y", "zrvui_set_font_style",
        "zrvui_set_text_align", "zrvui_set_drag", "zrvui_set_tab_index", "zrvui_get_input_value_u32",
        "zrvui_get_input_value_float", "zrvui_get_input_text", "zrvui_set_input_value_u32",
        "zrvui_set_input_value_float", "zrvui_set_input_text", "zrvui_set_text", "zrvui_set_nav_auto",
        "zrvui_set_nav_none", "zrvui_set_nav", "zrvui_register_callback", "zrvui_create_texture_rgba32",
        "zrvui_create_texture_image_bytes", "zrvui_destroy_texture", "zrvui_create_imageview",
        "zrvui_set_imageview_texture",
    };
    // A missing comma would join two neighbouring names into one string; the count would then be
    // 102 and the build would stop here.
    static_assert(std::size(names) == 103);
    // This test has no GuestCalls fixture to register the exports, so it does so itself.
    zrvui::register_ui_exports();
    for (const char* name : names) EXPECT_NE(zrv::overlays::get_base_export(name), nullptr) << name;
}

TEST_F(ApiTest, RootValueNamesTheRootOfTheCreatingContext) {
    // Read through call, not call32, to check all 64 bits: -2 must come back sign-extended.
    const uint64_t root_value = call("zrvui_context_root");
    EXPECT_EQ(root_value, 0xFFFFFFFFFFFFFFFEull);
    auto* element = as<Element>(call32("zrvui_create_element", id.slot_id, uint32_t(root_value)));
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->get_parent(), root);
    EXPECT_EQ(element->get_rml_element()->GetTagName(), "div");
    EXPECT_EQ(as<Element>(call32("zrvui_create_element", id.slot_id, kNone))->get_parent(), nullptr);
    // A style is a resource but not an element, which the misuse test relies on to provoke its
    // "non-element" messages.
    EXPECT_FALSE(resource(call32("zrvui_create_style", id.slot_id))->is_element());
}

TEST_F(ApiTest, StyleSettersTakeGuestValues) {
    const uint32_t e = call32("zrvui_create_element", id.slot_id, kNone);
    // Held by reference, so the checks below see what later setter calls change.
    const auto& props = resource(e)->get_property_map();
    // 0x10190 is 65936; only the low 16 bits count, and 0x190 is 400.
    call("zrvui_set_font_weight", e, 0x10190);
    EXPECT_EQ(props.at(Rml::PropertyId::FontWeight).Get<int>(), 400);

    call("zrvui_set_display", e, 5);
    EXPECT_EQ(resource(e)->get_display(), Display::Flex);
    // A display value outside the known ones falls back to Block rather than keeping the Flex set
    // before.
    call("zrvui_set_display", e, 99);
    EXPECT_EQ(resource(e)->get_display(), Display::Block);

    call("zrvui_set_position", e, 0);
    const Rml::Property absolute = props.at(Rml::PropertyId::Position);
    // Position differs from display here: after the value 2 the property still equals what 0 set.
    call("zrvui_set_position", e, 2);
    EXPECT_EQ(props.at(Rml::PropertyId::Position), absolute);

    // Floats travel as their bit pattern in an integer register, here 0x42480000 for 50, followed
    // by the unit, where 2 is percent.
    call("zrvui_set_width", e, bits(50.0f), 2);
    EXPECT_EQ(props.at(Rml::PropertyId::Width), Rml::Property(50.0f, Rml::Unit::PERCENT));

    // The colour is passed by address as four bytes in the order red, green, blue, alpha. Writing
    // them with put_byte lays them out as the guest would, so a reader that mixed up the byte
    // order would fail the comparison.
    for (uint32_t k = 0; k < 4; ++k) put_byte(kText + k, uint8_t(10 * (k + 1)));
    call("zrvui_set_background_color", e, kText);
    EXPECT_EQ(props.at(Rml::PropertyId::BackgroundColor).Get<Rml::Colourb>(), Rml::Colourb(10, 20, 30, 40));

    // -1 names nothing: the setter does nothing.
    call("zrvui_set_width", kNone, bits(1.0f), 0);
    // -2 is the open context's root.
    call("zrvui_set_opacity", 0xFFFFFFFEu, bits(0.5f));
    EXPECT_EQ(root->get_property_map().at(Rml::PropertyId::Opacity).Get<float>(), 0.5f);
}

TEST_F(ApiTest, CreatingFunctionsBuildTheWidgets) {
    auto* b = as<Button>(button());
    ASSERT_NE(b, nullptr);
    ASSERT_NE(as<Label>(label()), nullptr);

    // The option list is an array of guest words, each the address of a text. "One" takes four
    // bytes with its terminator, so 16 bytes further on is clear of it.
    put_word(kList, text_arg("One", kText));
    put_word(kList + 4, text_arg("Two", kText + 16));
    const uint32_t radio = call32("zrvui_create_labelradio", id.slot_id, kNone, kList, 2);
    ASSERT_NE(as<Radio>(radio), nullptr);
    EXPECT_EQ(as<Radio>(radio)->get_children().size(), 2u);
    // With a count of 0 the list address is still valid, yet no option is created from it.
    EXPECT_TRUE(as<Radio>(call32("zrvui_create_labelradio", id.slot_id, kNone, kList, 0))->get_children().empty());

    // Only four arguments fit in a0-a3. Under the MIPS O32 convention the fifth starts at sp + 16,
    // because the 16 bytes below it are reserved for the callee to save a0-a3. These words must be
    // in place before the call.
    const uint32_t sp = kStackTop;
    put_word(sp + 16, bits(100.0f));
    put_word(sp + 20, bits(5.0f));
    put_word(sp + 24, bits(42.0f));
    const uint32_t slider = call32("zrvui_create_slider", id.slot_id, kNone, 0, bits(0.0f));
    auto* s = as<Slider>(slider);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->get_max_value(), 100.0);
    EXPECT_EQ(s->get_step_value(), 5.0);
    // The initial 42 is snapped to the step of 5: 42 / 5 is 8.4, so it lands on 8 steps, which is
    // 40.
    EXPECT_EQ(s->get_value(), 40.0);

    // A label holds no input value and reads as 0 instead of ending the program.
    EXPECT_EQ(call("zrvui_get_input_value_u32", label()), 0u);
    call("zrvui_set_input_value_u32", radio, 1);
    EXPECT_EQ(call("zrvui_get_input_value_u32", radio), 1u);
    EXPECT_EQ(call("zrvui_get_input_value_u32", slider), 40u);
    // A float result comes back in f0, not v0, so the return value of call is ignored and the
    // register is read instead.
    call("zrvui_get_input_value_float", slider);
    EXPECT_EQ(std::bit_cast<float>(ctx.f0.u32l), 40.0f);
}

TEST_F(ApiTest, InputTextIsCopiedIntoTheGuestHeap) {
    // The export allocates its copy from the guest heap, so the heap must exist first. It starts
    // above the scratch texts and the stack top.
    zrv::init_heap(rdram(), 0x80400000u);
    const uint32_t input = call32("zrvui_create_textinput", id.slot_id, kNone);
    call("zrvui_set_input_text", input, text_arg("hello"));
    const uint32_t copy = call32("zrvui_get_input_text", input);
    ASSERT_NE(copy, 0u);
    EXPECT_EQ(text(copy), "hello");
    call("zrvui_set_input_text", input, text_arg(""));
    // An empty input still yields an allocated, terminated string, so a guest can read the result
    // without treating empty text as null.
    const uint32_t empty = call32("zrvui_get_input_text", input);
    ASSERT_NE(empty, 0u);
    EXPECT_EQ(text(empty), "");
}

TEST_F(ApiTest, MisuseEndsTheProgramNamingTheFault) {
    const uint32_t parent = call32("zrvui_create_element", id.slot_id, kNone);
    const uint32_t other = call32("zrvui_create_element", id.slot_id, kNone);
    const uint32_t style = call32("zrvui_create_style", id.slot_id);
    // Both elements exist but neither is the other's child, which separates this message from the
    // non-element one below.
    expect_fatal([&] { call("zrvui_destroy_element", parent, other); },
                 "Fatal error in mod - attempted to remove child from wrong parent");
    expect_fatal([&] { call("zrvui_destroy_element", style, other); },
                 "Fatal error in mod - attempted to remove child from non-element or element not found in context");
    expect_fatal([&] { call("zrvui_set_text", style, text_arg("x")); },
                 "Fatal error in mod - attempted to set text of non-element or element not found in context");

    // zrvui_set_nav checks the open context, then a0, then a2.
    expect_fatal(
        [&] {
            // Closing happens in the child process only; the cases after this one still run with
            // the context open.
            id.close();
            // Both ids are wrong as well, so getting the context message proves that the context
            // is checked first.
            call("zrvui_set_nav", style, 0, style);
        },
        "Fatal error in mod - Attempted to get the current UI context with no UI context open.");
    // Again both ids are styles; the message about a0 shows that it is checked before the target
    // in a2.
    expect_fatal([&] { call("zrvui_set_nav", style, 0, style); },
                 "Fatal error in mod - attempted to set navigation on non-element or element not found in context");
    expect_fatal([&] { call("zrvui_set_nav", parent, 0, style); },
                 "Fatal error in mod - attempted to set element navigation to non-element or target element not "
                 "found in context");
}

TEST_F(ApiTest, GuestReadsStayInsideGuestMemory) {
    const uint32_t e = label();
    // A text that runs up to the end of guest memory, and addresses past it.
    put_byte(0x9FFFFFFEu, 'x');
    // Neither byte is zero, so a reader looking for the terminator would have to go on to
    // 0xA0000000, past the last guest byte.
    put_byte(0x9FFFFFFFu, 'y');
    expect_fatal([&] { call("zrvui_set_text", e, 0x9FFFFFFEu); },
                 "Fatal error in mod - zrvui_set_text was given a text outside guest memory");
    expect_fatal([&] { call("zrvui_set_text", e, 0xC0000000u); }, "zrvui_set_text was given a text");
    // A colour is four bytes: two lie inside guest memory here and two outside, so checking the
    // start address alone would not be enough.
    expect_fatal([&] { call("zrvui_set_color", e, 0x9FFFFFFEu); }, "zrvui_set_color was given a colour");
    // The first list entry is the last word of guest memory and points to a valid text. With a
    // count of 2, the second entry would be read at 0xA0000000.
    put_word(0x9FFFFFFCu, text_arg("last"));
    expect_fatal([&] { call("zrvui_create_labelradio", id.slot_id, kNone, 0x9FFFFFFCu, 2); },
                 "zrvui_create_labelradio was given a word");
    expect_fatal(
        [&] {
            // The first stack argument is read at sp + 16, which is 0xA0000000 for this sp.
            ctx.r29 = uint64_t(int64_t(int32_t(0x9FFFFFF0u)));
            call("zrvui_create_slider", id.slot_id, kNone, 0, 0);
        },
        "zrvui_create_slider was given a word");
}

// Native stand-ins for a mod's callback functions at guest addresses.
struct Delivery {
    uint32_t function, a0, a1, a2;
    // Copied while the callback runs, because the record lies in guest stack memory that the next
    // delivery may reuse.
    std::array<uint32_t, 4> record;
    uint64_t sp;
    // Whether the resource in a0 could be found during the callback.
    bool context_open;
};
// Global because guest functions are plain function pointers that take only memory and context;
// the test must clear it before use.
std::vector<Delivery> deliveries;

// Each address instantiates its own function, so a delivery can tell which registered address was
// called.
template <uint32_t Address>
void mod_callback(uint8_t* rdram, zrv_context* ctx) {
    Delivery d{Address, uint32_t(ctx->r4), uint32_t(ctx->r5), uint32_t(ctx->r6), {}, ctx->r29,
               find_resource(ResourceId{uint32_t(ctx->r4)}) != nullptr};
    for (int i = 0; i < 4; ++i) d.record[i] = uint32_t(zrv::mem_w(rdram, int32_t(d.a1 + 4 * i)));
    deliveries.push_back(d);
}

TEST_F(ApiTest, QueuedCallbacksRunInGuestCode) {
    constexpr uint32_t kFirst = 0x80500000u, kSecond = 0x80500010u;
    // Binds a guest address to a native function, so that calling the address from the queue lands
    // in mod_callback.
    zrv::overlays::add_loaded_function(int32_t(kFirst), mod_callback<kFirst>);
    zrv::overlays::add_loaded_function(int32_t(kSecond), mod_callback<kSecond>);
    deliveries.clear();

    const uint32_t b = button();
    // Two callbacks on one button, with user values 7 and 8, show that each event reaches both in
    // the order of registration.
    call("zrvui_register_callback", b, kFirst, 7);
    call("zrvui_register_callback", b, kSecond, 8);
    auto* element = as<Element>(b);
    element->handle_event(Event::click(3.5f, 4.5f));
    element->handle_event(Event::text("typed"));  // no record: never delivered
    element->handle_event(Event::update());
    // A context that is gone: its item is dropped.
    queue_ui_callback(ResourceId{b}, Event::click(1, 1), UICallback{ContextId{0x7777}, kFirst, 9});
    // The context is closed before the queue runs, so the callbacks can find their button only if
    // the run opens its context for them.
    id.close();

    // The earlier calls left their arguments in the registers; starting afresh gives the run a
    // known sp.
    reset_registers();
    zrvui::run_ui_callbacks(rdram(), &ctx);
    EXPECT_EQ(ctx.r29, uint64_t(int64_t(int32_t(kStackTop))));
    // Click and update reach two callbacks each, making four; the text event and the item of the
    // missing context add none.
    ASSERT_EQ(deliveries.size(), 4u);
    // The record is the event type, then its payload: 1 for a click with x and y as float bits,
    // and an unused word left at 0.
    const std::array<uint32_t, 4> click{1, bits(3.5f), bits(4.5f), 0};
    for (int i = 0; i < 2; ++i) {
        const Delivery& d = deliveries[i];
        EXPECT_EQ(d.function, i == 0 ? kFirst : kSecond);
        EXPECT_EQ(d.a0, b);
        EXPECT_EQ(d.a1, kStackTop);
        EXPECT_EQ(d.a2, i == 0 ? 7u : 8u);
        EXPECT_EQ(d.record, click);
        // The record starts at the old sp, 0x80200000, while the callback gets 0x801FFFF0. The 16
        // bytes between them are the area where an O32 callee may save a0-a3, so doing that cannot
        // overwrite the record.
        EXPECT_EQ(d.sp, uint64_t(int64_t(int32_t(kStackTop - 16))));
        EXPECT_TRUE(d.context_open);
    }
    // Update is type 7 and has no payload. Index 2 also shows that both click deliveries are
    // finished before the next event starts.
    EXPECT_EQ(deliveries[2].record, (std::array<uint32_t, 4>{7, 0, 0, 0}));
    EXPECT_EQ(deliveries[3].function, kSecond);

    // An empty queue only lowers and raises sp.
    zrvui::run_ui_callbacks(rdram(), &ctx);
    EXPECT_EQ(ctx.r29, uint64_t(int64_t(int32_t(kStackTop))));
    EXPECT_EQ(deliveries.size(), 4u);
    // Opens the context again, so the test leaves it as it found it.
    id.open();
}

}  // namespace
