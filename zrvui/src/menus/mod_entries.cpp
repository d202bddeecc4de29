/*
 * Builds the rows of the mod list from an outer entry that takes input, an inner view that draws
 * it, and spacers that open gaps between rows. The entry turns focus and drag events into
 * callbacks carrying its index, while hover and focus also switch named styles on the view. Text,
 * thumbnail, enabled and selected state are set on the entry, which hands them to its view. A
 * spacer animates by itself: a new target queues an update, and each update moves the height and
 * queues another until the target is met.
 */
#include <algorithm>
#include <cmath>

#include "zrvui/image.h"
#include "zrvui/label.h"
#include "zrvui/menus/mod_menu.h"
#include "zrvui/sdl_glue.h"
#include "zrvui/theme.h"
#include "zrvui/widget_states.h"

namespace zrvui {

namespace {

using theme::ThemeColor;

constexpr uint32_t button_events = event_bit(EventType::Click) | event_bit(EventType::Focus) |
                                   event_bit(EventType::Hover) | event_bit(EventType::Drag);

int64_t now_ns() { return ui_time_since_start().count(); }

}  // namespace

// ---- The view ----

ModEntryView::ModEntryView(ResourceId id, Element* parent)
    : Element(id, parent, event_bit(EventType::Update), "div", false) {
    const ContextId context = get_current_context();
    set_display(Display::Flex);
    set_flex_direction(FlexDirection::Row);
    set_width(100, Unit::Percent);
    set_height_auto();
    set_padding(4, Unit::Dp);
    set_border_left_width(2, Unit::Dp);
    set_border_color(ThemeColor::WhiteA5);
    set_background_color(ThemeColor::WhiteA5);
    set_cursor(Cursor::Pointer);
    set_color(ThemeColor::Text);
    // Nothing in the view takes the focus: a press on its name, text or
    // thumbnail focuses the entry around it, which selects the mod.
    set_focus(false);

    // Each style applies while its named state is on: set_selected switches "checked", set_focused
    // switches "focus", and the entry's Hover event switches "hover". The style registered with
    // two names needs both states at once.
    checked_style.set_border_color(ThemeColor::BorderSolid);
    checked_style.set_color(ThemeColor::White);
    checked_style.set_background_color(ThemeColor::WhiteA20);
    hover_style.set_border_color(ThemeColor::BorderHard);
    checked_hover_style.set_border_color(ThemeColor::Text);
    focus_style.set_border_color(ThemeColor::SecondaryA80);
    add_style(&checked_style, "checked");
    add_style(&hover_style, "hover");
    add_style(&checked_hover_style, {"checked", "hover"});
    add_style(&focus_style, "focus");

    thumbnail_image = context.create_element<Image>(this, "");
    thumbnail_image->set_width(120, Unit::Dp);
    thumbnail_image->set_height(120, Unit::Dp);
    // The minimum equals the fixed size, so a long description beside it cannot squeeze the
    // thumbnail in the flex row.
    thumbnail_image->set_min_width(120, Unit::Dp);
    thumbnail_image->set_min_height(120, Unit::Dp);
    thumbnail_image->set_background_color(ThemeColor::BGOverlay);

    text_container = context.create_element<Element>(this, 0u, "div", false);
    text_container->set_width_auto();
    text_container->set_margin_left(16, Unit::Dp);
    text_container->set_padding_top(8, Unit::Dp);
    text_container->set_padding_bottom(8, Unit::Dp);
    // A longer description is cut off here, which keeps the row close to the thumbnail's height.
    text_container->set_max_height(120, Unit::Dp);
    text_container->set_overflow_y(Overflow::Hidden);

    name_label = context.create_element<Label>(text_container, LabelStyle::Large);
    description_label = context.create_element<Label>(text_container, LabelStyle::Normal);
    description_label->set_margin_top(4, Unit::Dp);
    description_label->set_color(ThemeColor::TextDim);
}

ModEntryView::~ModEntryView() = default;

void ModEntryView::set_mod_details(const zrv::mods::ModDetails& details) {
    name_label->set_text(details.display_name);
    description_label->set_text(details.short_description);
}

void ModEntryView::set_mod_thumbnail(const std::string& source) { thumbnail_image->set_src(source); }

void ModEntryView::set_mod_enabled(bool enabled) { set_opacity(enabled ? 1.0f : 0.5f); }

void ModEntryView::set_selected(bool selected) { set_style_enabled("checked", selected); }

void ModEntryView::set_focused(bool focused) { set_style_enabled("focus", focused); }

void ModEntryView::process_event(const Event& event) {
    if (event.type == EventType::Update) pulse_focus(*this, focus_style);
}

// ---- The entry ----

ModEntryButton::ModEntryButton(ResourceId id, Element* parent, uint32_t index)
    : Element(id, parent, button_events, "div", false), mod_index(index) {
    set_drag(Drag::Drag);
    enable_focus();
    view = get_current_context().create_element<ModEntryView>(this);
}

ModEntryButton::~ModEntryButton() = default;

void ModEntryButton::set_mod_selected_callback(std::function<void(uint32_t)> callback) {
    selected_callback = std::move(callback);
}

void ModEntryButton::set_mod_drag_callback(std::function<void(uint32_t, const EventDrag&)> callback) {
    drag_callback = std::move(callback);
}

void ModEntryButton::set_mod_details(const zrv::mods::ModDetails& details) { view->set_mod_details(details); }

void ModEntryButton::set_mod_thumbnail(const std::string& source) { view->set_mod_thumbnail(source); }

void ModEntryButton::set_mod_enabled(bool enabled) { view->set_mod_enabled(enabled); }

void ModEntryButton::set_selected(bool selected) {
    view->set_selected(selected);
    // The primary focus mark moves with the selection, so it has to be cleared on the old entry as
    // well as set on the new one. ModMenu::mod_selected makes both calls.
    set_as_primary_focus(selected);
}

void ModEntryButton::set_focused(bool focused) {
    view->set_focused(focused);
    // Queued for a loss of focus as well as a gain; the Update is what runs pulse_focus in the
    // view.
    view->queue_update();
    if (focused) scroll_into_view(false);
}

void ModEntryButton::process_event(const Event& event) {
    switch (event.type) {
    case EventType::Focus: {
        const bool active = std::get<EventFocus>(event.variant).active;
        // The selection changes before the focus look does. The callback runs for a loss of focus
        // too, and an entry without a callback still shows its focus.
        if (selected_callback) selected_callback(mod_index);
        set_focused(active);
        break;
    }
    case EventType::Hover: view->set_style_enabled("hover", std::get<EventHover>(event.variant).active); break;
    case EventType::Drag:
        if (drag_callback) drag_callback(mod_index, std::get<EventDrag>(event.variant));
        break;
    default: break;
    }
}

// ---- The spacer ----

ModEntrySpacer::ModEntrySpacer(ResourceId id, Element* parent) : Element(id, parent, 0u, "div", false) {
    set_border_width(theme::border_width(), Unit::Dp);
    set_border_color(ThemeColor::Transparent);
    // The height its updates set: the first one changes nothing to lay out.
    set_height(height, Unit::Dp);
}

void ModEntrySpacer::set_target_height(float value, bool animate) {
    target_height = value;
    if (animate) {
        // Starts the clock here, so the first step counts only the time since this call and not
        // the idle time since an earlier animation.
        last_update_time = now_ns();
        check_height_distance();
    } else {
        // Without animation height and target become equal at once, so an update still queued from
        // before finds no distance left and stops.
        height = value;
        set_height(value, Unit::Dp);
    }
}

void ModEntrySpacer::check_height_distance() {
    // Close enough counts as arrived: the height snaps to the exact target and no further update
    // is queued, which ends the animation.
    if (std::fabs(target_height - height) < 0.01f) {
        height = target_height;
        set_height(height, Unit::Dp);
    } else {
        queue_update();
    }
}

void ModEntrySpacer::set_highlighted(bool on) {
    highlighted = on;
    const ThemeColor color = on ? ThemeColor::PrimaryL : ThemeColor::Transparent;
    set_border_color(color);
    set_background_color(color, on ? 63 : -1);
}

void ModEntrySpacer::process_event(const Event& event) {
    if (event.type != EventType::Update) return;
    const int64_t now = now_ns();
    // Seconds since the last step; a clock that seems to run backwards counts as zero, so the
    // height never moves away from its target.
    const float dt = std::max<int64_t>(now - last_update_time, 0) / 1e9f;
    last_update_time = now;
    const float diff = target_height - height;
    // Moves at 1000 dp per second without passing the target. From 128 towards 0 with 0.016 s
    // gone, the step is max(-128, -16) = -16, giving 112; from 10 it is max(-10, -16) = -10,
    // landing on 0.
    if (height > target_height) height += std::max(diff, -1000.0f * dt);
    else height += std::min(diff, 1000.0f * dt);
    set_height(height, Unit::Dp);
    check_height_distance();
}

}  // namespace zrvui
