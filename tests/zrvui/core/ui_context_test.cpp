/*
 * Exercises UI contexts from creation to shutdown: opening and closing across threads, resource
 * ids, queued updates and texts, focus, style sheets and the misuses that end the process. The
 * fixture supplies a context (id) that is already open when a test body starts, with its Document
 * (root) and engine document. Resource lookups go to the context that is open, so tests that work
 * with a second context or thread close this one first. Texts and element updates are queued and
 * take effect in process_updates, so checks on them come after that call.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "ui_fixture.h"
#include "zrvui/base_style_sheet.h"
#include "zrvui/program_config.h"

using namespace zrvui;
using zrvtest::Recorder;

namespace {

class UiContextTest : public zrvtest::UiTest {};

TEST_F(UiContextTest, NewContext) {
    EXPECT_EQ(root->get_resource_id(), root_resource_id);
    EXPECT_EQ(root->get_rml_element(), document);
    EXPECT_EQ(root->get_type_name(), "Document");
    // Looking up the root id gives a separate wrapper element and not the Document, although the
    // Document reports that same id.
    Style* wrapper = get_resource(root_resource_id);
    ASSERT_TRUE(wrapper->is_element());
    EXPECT_NE(wrapper, root);
    EXPECT_TRUE(static_cast<Element*>(wrapper)->is_wrapper_element());
    EXPECT_EQ(root_resource_id.get(), wrapper);

    Element* first = id.create_element<Element>(root, 0u, std::string("div"), false);
    // Bit 30 marks an element; below it are generation 1 and index 1. The plain style made next
    // takes index 2 from the same sequence but lacks the bit. The name in the engine is the whole
    // id in decimal, 0x40100001 being 1074790401.
    EXPECT_EQ(first->get_resource_id().id, 0x40100001u);
    EXPECT_EQ(first->get_id(), "Element-1074790401");
    EXPECT_EQ(first->get_rml_element()->GetId(), "Element-1074790401");
    EXPECT_EQ(id.create_style()->get_resource_id().id, 0x00100002u);

    EXPECT_FALSE(document->IsVisible());
    EXPECT_TRUE(id.captures_input());
    EXPECT_TRUE(id.captures_mouse());
    // RmlUi resolves relative paths in a document against its source URL, here the asset folder.
    EXPECT_EQ(document->GetSourceURL(), get_asset_path("").string());
    EXPECT_EQ(get_context_from_document(document), id);
    EXPECT_EQ(get_context_from_document(nullptr), ContextId::null());
}

TEST_F(UiContextTest, OpenAndClosePairs) {
    EXPECT_FALSE(id.open_if_not_already());
    EXPECT_EQ(get_current_context(), id);
    // Returns the context it closed, then null once none is open, where close() would end the
    // process.
    EXPECT_EQ(try_close_current_context(), id);
    EXPECT_EQ(try_close_current_context(), ContextId::null());
    EXPECT_TRUE(id.open_if_not_already());
    EXPECT_EQ(get_current_context(), id);

    // Another thread waits for the context until this one closes it.
    std::atomic<bool> opened{false};
    std::thread other([&] {
        id.open();
        opened = true;
        id.close();
    });
    // Gives the other thread time to reach open(), which must still be waiting when the flag is
    // read.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(opened);
    // Must come before the join: the other thread can't finish while this one holds the context.
    id.close();
    other.join();
    EXPECT_TRUE(opened);
    id.open();
}

TEST_F(UiContextTest, CaptureFlagsOfAnInvalidIdAreQuiet) {
    // This id names no context. The capture flags read as false for it and a write is dropped,
    // while open() and get_rml_document() exit the process on the same id (see FatalPaths).
    ContextId bad{0x3FF00FFFu};
    EXPECT_FALSE(bad.captures_input());
    EXPECT_FALSE(bad.captures_mouse());
    bad.set_captures_input(true);
    EXPECT_FALSE(bad.captures_input());
    id.set_captures_mouse(false);
    EXPECT_FALSE(id.captures_mouse());
    EXPECT_TRUE(id.captures_input());
}

TEST_F(UiContextTest, UpdatesCollapseAndTextsApplyInOrder) {
    Recorder* e = id.create_element<Recorder>(root, 0u, &log, "e", "div", true);
    Recorder* gone = id.create_element<Recorder>(root, 0u, &log, "gone", "div", true);
    // Drains the queue so that the log below holds just what this test asks for. The names are
    // sorted, so the order of these first updates is not part of the check.
    id.process_updates();  // the Update every new element gets
    std::vector<std::string> first = log.names(EventType::Update);
    std::sort(first.begin(), first.end());
    EXPECT_EQ(first, (std::vector<std::string>{"e", "gone"}));
    log.entries.clear();

    e->queue_update();
    e->queue_update();
    Style* bare = id.create_style();
    // A plain style has no Update to receive; queueing one is accepted and has no effect.
    id.queue_element_update(bare->get_resource_id());
    e->set_text("first");
    e->set_text("second & <third>");
    gone->set_text("never");
    gone->queue_update();
    // The element goes while its text and its update are still queued; process_updates must skip
    // both and not reach the destroyed object.
    root->remove_child(gone->get_resource_id(), true);
    id.process_updates();
    EXPECT_EQ(log.names(EventType::Update), (std::vector<std::string>{"e"}));
    // The later text wins, and its markup characters are escaped so that they show as text and
    // make no elements.
    EXPECT_EQ(e->get_rml_element()->GetInnerRML(), "second &amp; &lt;third&gt;");

    // The root id reaches the Document.
    root->focus_changed = true;
    root->last_focused_element = e;
    // The flag was set by hand above, so finding it cleared afterwards shows that the Document
    // itself handled the update.
    id.queue_element_update(root_resource_id);
    id.process_updates();
    EXPECT_FALSE(root->focus_changed);
}

// Destroying an element on its own unregisters it, so clearing the context
// later neither destroys it again nor reaches it.
TEST_F(UiContextTest, DestroyedElementsLeaveTheContextsLists) {
    Element* wrapper = static_cast<Element*>(get_resource(root_resource_id));
    Element* loose = id.create_element<Element>(wrapper, 0u, std::string("div"), false);
    Element* kept = id.create_element<Element>(wrapper, 0u, std::string("div"), false);
    Element* kept_child = id.create_element<Element>(kept, 0u, std::string("div"), false);
    // Two places now point at the element about to be destroyed, the context's autofocus and the
    // Document's last hovered element. Both must be null afterwards, or they would dangle.
    id.set_autofocus_element(loose);
    root->last_hovered_element = loose;
    // The ids are copied while the elements live, as the pointers can't be used once
    // clear_children has run.
    ResourceId kept_id = kept->get_resource_id(), kept_child_id = kept_child->get_resource_id();
    ASSERT_TRUE(wrapper->remove_child(loose->get_resource_id(), true));
    EXPECT_EQ(id.get_autofocus_element(), nullptr);
    EXPECT_EQ(root->last_hovered_element, nullptr);

    id.clear_children();
    EXPECT_EQ(find_resource(kept_id), nullptr);
    // The grandchild goes too, though it is not a direct child of the wrapper. The wrapper itself
    // stays, so the root id keeps resolving.
    EXPECT_EQ(find_resource(kept_child_id), nullptr);
    EXPECT_EQ(document->GetNumChildren(), 0);
    EXPECT_EQ(find_resource(root_resource_id), wrapper);
}

// Children made under a text-holding element live only in the engine's
// markup; they are destroyed through the context before it is replaced.
TEST_F(UiContextTest, ChildrenOfTextHoldersGoBeforeTheirMarkup) {
    Element* label = id.create_element<Element>(root, 0u, std::string("div"), true);
    Element* inner = id.create_element<Element>(label, 0u, std::string("div"), false);
    Element* inner_child = id.create_element<Element>(inner, 0u, std::string("div"), false);
    // The label doesn't list the child, so a walk over get_children would miss it; the link exists
    // in the engine's tree alone.
    EXPECT_TRUE(label->get_children().empty());
    EXPECT_EQ(inner->get_rml_element()->GetParentNode(), label->get_rml_element());
    ResourceId inner_id = inner->get_resource_id(), inner_child_id = inner_child->get_resource_id();
    // Queued here and applied in process_updates, which replaces the label's markup and must
    // destroy inner and its child first.
    label->set_text("text");
    id.process_updates();
    EXPECT_EQ(find_resource(inner_id), nullptr);
    EXPECT_EQ(find_resource(inner_child_id), nullptr);
    EXPECT_EQ(label->get_rml_element()->GetInnerRML(), "text");

    Element* second = id.create_element<Element>(label, 0u, std::string("div"), false);
    ResourceId second_id = second->get_resource_id();
    // Destroying the holder takes such unlisted children with it as well.
    root->remove_child(label->get_resource_id(), true);
    EXPECT_EQ(find_resource(second_id), nullptr);
}

TEST_F(UiContextTest, FocusedElementAndItsMemory) {
    Recorder* a = item(root, "a", 100, 40, event_bit(EventType::Focus));
    show();
    EXPECT_EQ(id.get_focused_element(), nullptr);
    ASSERT_TRUE(document->Focus());
    EXPECT_EQ(id.get_focused_element(), nullptr);  // not the root's wrapper
    ASSERT_TRUE(a->focus());
    EXPECT_EQ(id.get_focused_element(), a);
    EXPECT_TRUE(root->focus_changed);
    id.process_updates();
    EXPECT_EQ(id.get_last_focused_element(), a);
    root->remove_child(a->get_resource_id(), true);
    // The remembered element was destroyed, so the memory must be emptied and not left pointing at
    // it.
    EXPECT_EQ(id.get_last_focused_element(), nullptr);
}

TEST_F(UiContextTest, AResourceIdNamesWhatItsKeyNamesInTheOpenContext) {
    Style* wrapper = get_resource(root_resource_id);
    Element* here = id.create_element<Element>(root, 0u, std::string("div"), false);
    // create_context exits the process while another context is open on this thread, so this one
    // is closed first.
    id.close();
    ContextId other = create_context();
    other.open();
    // find_resource returns null for an id the open context lacks, where get_resource would exit.
    EXPECT_EQ(find_resource(here->get_resource_id()), nullptr);
    EXPECT_NE(get_resource(root_resource_id), wrapper);
    Element* there = other.create_element<Element>(other.get_root_element(), 0u, std::string("div"), false);
    // Ids are counted per context: the first element made in each gets the same number, so an id
    // kept from one context can name another element elsewhere.
    EXPECT_EQ(there->get_resource_id(), here->get_resource_id());
    EXPECT_EQ(get_resource(here->get_resource_id()), there);
    other.close();
    id.open();
    EXPECT_EQ(get_resource(here->get_resource_id()), here);
}

// Shutdown while another thread has a context open (and queries the
// registry inside it) waits for it instead of deadlocking.
TEST_F(UiContextTest, ShutdownWaitsForAContextOpenElsewhere) {
    // Lets the holder thread open the context; its open() would otherwise wait for this thread.
    id.close();
    std::atomic<bool> open{false};
    std::thread holder([&] {
        id.open();
        open = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Runs while the main thread may already be waiting in destroy_all_contexts. If that call
        // kept the registry locked as it waited for the context, this query would block and
        // neither thread would go on.
        EXPECT_EQ(id.get_rml_document(), document);
        id.close();
    });
    while (!open) std::this_thread::yield();
    destroy_all_contexts();
    holder.join();
    EXPECT_EQ(get_context_from_document(document), ContextId::null());
}

class StyleSheetTest : public zrvtest::UiTest {
protected:
    // Counts the rules a newly created document gets, so a call after load_style_sheets measures
    // what was loaded. The open context is closed first, as create_context needs none open; later
    // calls find none open, which try_close_current_context allows.
    size_t rules_of_new_document() {
        try_close_current_context();
        ContextId fresh = create_context();
        return fresh.get_rml_document()->GetStyleSheetContainer()->GetRules().size();
    }
};

TEST_F(StyleSheetTest, TheFileFollowsTheBaseSheet) {
    const size_t base = rules_of_new_document();
    // Before a file is loaded, a document has the base sheet's rules and no others.
    EXPECT_EQ(base, Rml::Factory::InstanceStyleSheetString(create_base_style_sheet())->GetRules().size());

    // The process id keeps test processes that run at the same time out of each other's folder.
    auto dir = std::filesystem::temp_directory_path() / ("zrvui_sheet_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // A sheet's text, the number of rules it adds to the base, and a part of the message expected
    // on standard output, or null where nothing may be printed.
    struct Case {
        const char* content;
        size_t added;
        const char* line;
    };
    const Case cases[] = {
        {"div.card { width: 10px; }\n.x { height: 2px; }", 2, nullptr},
        {"this is not a sheet at all", 0, "holds no rule that parses"},
    };
    for (const Case& c : cases) {
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the sheet is loaded.
        std::ofstream(dir / "zrv.rcss") << c.content;
        testing::internal::CaptureStdout();
        load_style_sheets(dir / "zrv.rcss");
        std::string out = testing::internal::GetCapturedStdout();
        if (c.line) {
            EXPECT_NE(out.find(c.line), std::string::npos) << out;
            EXPECT_NE(out.find((dir / "zrv.rcss").string()), std::string::npos) << out;
        } else {
            EXPECT_EQ(out, "");
        }
        // A load replaces what the last one added: after the two rules of the first case, the
        // second must bring the count back to base + 0.
        EXPECT_EQ(rules_of_new_document(), base + c.added);
    }
    // A missing file, and a device that would never end, leave the base sheet alone.
    for (const std::filesystem::path& path : {dir / "missing.rcss", std::filesystem::path("/dev/zero")}) {
        testing::internal::CaptureStdout();
        load_style_sheets(path);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("Could not read the style sheet \"" + path.string() + "\""), std::string::npos) << out;
        // One line for each failed load, so the problem is reported once and not again further
        // down.
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
        EXPECT_EQ(rules_of_new_document(), base);
    }
    std::filesystem::remove_all(dir);
}

TEST(BaseStyleSheetTest, BodyBlockThenTheBaseRules) {
    const std::string& text = create_base_style_sheet();
    const std::string head = "body {\n  width: 100%;\n  height: 100%;\n  color: Text;\n  font-size: 20dp;";
    EXPECT_EQ(text.substr(0, head.size()), head);
    const std::string block_end = "  letter-spacing: 0dp;\n  line-height: 20dp;\n  font-style: normal;\n"
                                  "  font-weight: 400;\n  font-family: \"" + get_primary_font_family() + "\";\n}\n\n";
    const size_t at = text.find(block_end);
    ASSERT_NE(at, std::string::npos) << text;
    // After the body block comes the base sheet, unchanged and with nothing behind it.
    EXPECT_EQ(text.substr(at + block_end.size()), base_style_sheet);
    // Both calls return the same string object, so the references held above stay good.
    EXPECT_EQ(&create_base_style_sheet(), &text);
}

// Each fatal path exits with status 1 after the "[ERROR] …" line on the
// standard output (sent to the error stream here, where death tests look).
class ContextErrorTest : public zrvtest::UiTest {
protected:
    // In the "threadsafe" style googletest starts the test program afresh for each death test, and
    // does not just fork a process that may have other threads.
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        UiTest::SetUp();
    }
};

TEST_F(ContextErrorTest, FatalPaths) {
    struct Case {
        const char* name;
        std::function<void()> misuse;
        const char* message;
    };
    // Each misuse runs in the child process of its death test, so a case that closes the context
    // leaves it open for the next. ContextId{id.slot_id + 1} stands for a context other than the
    // open one, and 0x40100055 for an element that was not made.
    const Case cases[] = {
        {"second open", [&] { id.open(); }, "Attempted to open a UI context without closing another UI context"},
        {"open another", [&] { create_context(); }, "Attempted to open a UI context without closing another UI context"},
        {"invalid open", [&] { id.close(); ContextId{0x3FF00FFFu}.open(); }, "Attempted to open an invalid UI context"},
        {"close none", [&] { id.close(); id.close(); }, "Attempted to close a UI context without one being open"},
        {"close other", [&] { ContextId{id.slot_id + 1}.close(); },
         "Attempted to close a different UI context than the one that's open"},
        {"destroy twice",
         [&] {
             Style* s = id.create_style();
             // The id is copied first, because s is gone after the first destroy.
             ResourceId r = s->get_resource_id();
             id.destroy_resource(r);
             id.destroy_resource(r);
         },
         "Attempted to destroy a UI resource that doesn't exist in the current context"},
        {"resource without context", [&] { id.close(); get_resource(root_resource_id); },
         "Attempted to get a UI resource with no open UI context"},
        {"missing resource", [&] { get_resource(ResourceId{0x40100055u}); },
         "Failed to get a UI resource from the current open UI context"},
        {"current without context", [&] { id.close(); get_current_context(); },
         "Attempted to get the current UI context with no UI context open"},
        {"element without context", [&] { id.close(); Element e(ResourceId{0}, nullptr, 0, "div", false); },
         "Attempted to get the current UI context with no UI context open"},
        {"update elsewhere", [&] { ContextId{id.slot_id + 1}.queue_element_update(root_resource_id); },
         "Attempted to update a UI element in a different UI context than the one that's open"},
        {"update missing", [&] { id.queue_element_update(ResourceId{0x40100055u}); },
         "Attempted to update a UI element in a different UI context than the one that's open"},
        {"document of invalid", [&] { ContextId{0x3FF00FFFu}.get_rml_document(); },
         "Attempted to get the document of an invalid UI context"},
        {"unknown code", [&] { context_error(id, 21); }, "Unknown UI context error"},
    };
    for (const Case& c : cases) {
        // The pattern is a regular expression, so the brackets and the final period are escaped.
        std::string pattern = std::string("\\[ERROR\\] Fatal error in mod - ") + c.message + "\\.";
        EXPECT_EXIT(
            {
                dup2(2, 1);
                c.misuse();
            },
            testing::ExitedWithCode(1), pattern)
            << c.name;
    }
}

}  // namespace
