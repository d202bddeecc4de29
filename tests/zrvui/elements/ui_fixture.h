/*
 * Builds the whole UI stack anew for each test and takes it down afterwards, so no element or
 * context carries over. Set-up goes from the engine to its context and then to an open UI context,
 * whose root is the parent for what a test creates. Recorders write the events they process to one
 * shared log, which shows the order across elements. Queued callbacks travel separately and are
 * read by emptying their queue. Input goes in through the engine, which finds its target by
 * layout, so a test shows the document before it clicks or moves the focus by key.
 */
#pragma once
// The engine with its context "main" and the fixed-advance test face, the
// UI's base sheet, and one UI context open on the test's thread; elements
// that record what reaches them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rml/core.h"
#include "rml/font.h"
#include "zrvui/document.h"
#include "zrvui/element.h"
#include "zrvui/theme.h"
#include "zrvui/ui_callbacks.h"
#include "zrvui/ui_context.h"
#include "zrvui/ui_engine.h"

namespace zrvtest {

constexpr const char* ui_face = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// One log shared by the elements of a test, in delivery order.
struct EventLog {
    struct Entry {
        std::string element;
        zrvui::Event event;
    };
    std::vector<Entry> entries;
    // Keeps delivery order and repeats, so an element that got the event twice is listed twice.
    std::vector<std::string> names(zrvui::EventType type) const {
        std::vector<std::string> out;
        for (const Entry& e : entries)
            if (e.event.type == type) out.push_back(e.element);
        return out;
    }
};

// Stands in for a widget in tests of event delivery. It does not own the log, which must outlive
// it; with a null log it drops its events.
class Recorder : public zrvui::Element {
public:
    Recorder(zrvui::ResourceId id, zrvui::Element* parent, uint32_t events, EventLog* log, std::string name,
             std::string tag = "div", bool text = false)
        : Element(id, parent, events, std::move(tag), text), log(log), name(std::move(name)) {}
    void process_event(const zrvui::Event& event) override {
        if (log != nullptr) log->entries.push_back({name, event});
    }
    zrvui::ElementValue get_input_value() override { return value; }

    EventLog* log;
    std::string name;
    // Tests set this to choose what the element reports as its input; until then it reports no
    // value.
    zrvui::ElementValue value = std::monostate{};
};

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        zrvui::register_primary_font("DejaVuSansMono.ttf", "DejaVu Sans Mono");
        Rml::Initialise();
        zrvui::register_element_instancers();
        zrvui::register_color_property_parser();
        // A failed assertion here ends the set-up and skips the test body, but TearDown still
        // runs.
        ASSERT_TRUE(Rml::LoadFontFace(ui_face));
        engine = zrvui::create_engine_context({1000, 800});
        ASSERT_NE(engine, nullptr);
        zrvui::load_style_sheets("/nonexistent/zrv.rcss");
        id = zrvui::create_context();
        id.open();
        root = id.get_root_element();
        document = id.get_rml_document();
        // The queue is reached through a free function and not through the context, so it is
        // emptied here to start each test without callbacks from set-up.
        drain_callbacks();
    }
    void TearDown() override {
        zrvui::try_close_current_context();
        // The UI contexts go before the engine shuts down, because their elements rest on engine
        // elements.
        zrvui::destroy_all_contexts();
        Rml::Shutdown();
    }

    // A focusable element of fixed size (px) under parent.
    Recorder* item(zrvui::Element* parent, const std::string& name, float width = 100, float height = 40,
                   uint32_t events = 0) {
        // Passes the shared log and the "button" tag. With the default events of 0 the element
        // asks for none and serves only as a place for focus.
        Recorder* e = id.create_element<Recorder>(parent, events, &log, name, "button");
        e->enable_focus();
        e->set_width(width, zrvui::Unit::Px);
        e->set_height(height, zrvui::Unit::Px);
        return e;
    }
    // A block container under parent.
    Recorder* box(zrvui::Element* parent, const std::string& name, uint32_t events = 0) {
        return id.create_element<Recorder>(parent, events, &log, name);
    }
    Recorder* row(zrvui::Element* parent, const std::string& name, zrvui::NavigationType type) {
        Recorder* r = box(parent, name);
        r->set_display(zrvui::Display::Flex);
        r->set_flex_direction(zrvui::FlexDirection::Row);
        r->set_as_navigation_container(type);
        return r;
    }

    void show() {
        // Neither flag moves the focus, so a test begins with nothing focused by the act of
        // showing.
        document->Show(Rml::ModalFlag::None, Rml::FocusFlag::None);
        engine->Update();
    }
    // True when the engine consumed the key.
    bool key(Rml::Input::KeyIdentifier k) { return !engine->ProcessKeyDown(k, 0); }
    // Gives a recorder's name, another element's type name such as "Tab", or an empty string when
    // nothing has the focus.
    std::string focused() {
        zrvui::Element* e = id.get_focused_element();
        auto* r = dynamic_cast<Recorder*>(e);
        return r != nullptr ? r->name : e != nullptr ? std::string(e->get_type_name()) : "";
    }
    void click(zrvui::Element* e) {
        // Brings the layout up to date first, since the position read next would otherwise be that
        // of an earlier layout.
        engine->Update();
        int x = int(e->get_absolute_left() + 2), y = int(e->get_absolute_top() + 2);
        engine->ProcessMouseMove(x, y, 0);
        engine->ProcessMouseButtonDown(0, 0);
        engine->ProcessMouseButtonUp(0, 0);
    }
    // Takes everything out of the queue in order, so a second call returns only what was queued
    // since.
    static std::vector<zrvui::QueuedCallback> drain_callbacks() {
        std::vector<zrvui::QueuedCallback> out;
        zrvui::QueuedCallback item;
        while (zrvui::ui_callback_queue().try_dequeue(item)) out.push_back(std::move(item));
        return out;
    }

    Rml::Context* engine = nullptr;
    zrvui::ContextId id{};
    zrvui::Document* root = nullptr;
    Rml::ElementDocument* document = nullptr;
    // Lives in the fixture and not in the test body, so the recorders' pointers to it stay valid
    // through TearDown.
    EventLog log;
};

}  // namespace zrvtest
