/*
 * Feeds markup to the engine, as the content of one box and as whole documents, and checks the
 * element tree, attributes and styles that come out. Most tests add a box to the fixture's
 * document, set its inner markup and compare a flat list of child names and texts with the
 * expected one. Two tests plug a local instancer into the factory, which is global state, and set
 * it back to null at their end. The last two write files into a fresh folder under /tmp, load them
 * through the context and remove them afterwards.
 */
#include "engine_fixture.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>

using namespace Rml;
using zrvtest::EngineTest;

namespace {

// Texts and tags of the children in order, "#text:..." for text runs.
std::vector<String> shape(const Element* parent) {
    std::vector<String> out;
    for (int i = 0; i < parent->GetNumChildren(); ++i) {
        const Element* child = parent->GetChild(i);
        // The cast tells text from other elements by type, so the result does not depend on a tag
        // name. Only one level is listed; deeper content needs a second call on the child.
        if (auto* text = dynamic_cast<const ElementText*>(child)) out.push_back("#text:" + text->GetText());
        else out.push_back(child->GetTagName());
    }
    return out;
}

// Element that records which attributes it is told about, so a test can see both that this type
// was created and what the parser passed to it.
class Marker : public Element {
public:
    explicit Marker(const String& tag) : Element(tag) {}
    void OnAttributeChange(const ElementAttributes& changed) override {
        Element::OnAttributeChange(changed);
        for (const auto& [name, value] : changed) seen.push_back(name);
    }
    // Names in the order reported, added to on every call and never cleared, so a second report of
    // the same attribute would show up as a second entry.
    std::vector<String> seen;
};

}  // namespace

class MarkupTest : public EngineTest {};

TEST_F(MarkupTest, EntitiesAndLineBreaks) {
    Element* box = add(document, "div");
    box->SetInnerRML("a&lt;b<br/>c<br />d &amp; &gt; &quot;e&quot;");
    EXPECT_EQ(shape(box), (std::vector<String>{"#text:a<b", "br", "#text:c", "br", "#text:d & > \"e\""}));
    // Writing back normalises: "<br />" loses its space, and the characters decoded on reading are
    // escaped again, quotes included.
    EXPECT_EQ(box->GetInnerRML(), "a&lt;b<br/>c<br/>d &amp; &gt; &quot;e&quot;");
}

TEST_F(MarkupTest, ElementsAttributesAndBold) {
    Element* box = add(document, "div");
    // Covers a double-quoted, a single-quoted and a value-less attribute in one tag.
    box->SetInnerRML("<div id=\"x\" class='a b' checked>one <b>two</b></div>");
    Element* inner = box->GetChild(0);
    EXPECT_EQ(inner->GetId(), "x");
    EXPECT_TRUE(inner->IsClassSet("a") && inner->IsClassSet("b"));
    EXPECT_TRUE(inner->HasAttribute("checked"));
    EXPECT_EQ(shape(inner), (std::vector<String>{"#text:one ", "b"}));
    EXPECT_EQ(inner->GetChild(1)->GetPropertyKeyword(PropertyId::FontWeight), 700);
    EXPECT_EQ(box->GetElementById("x"), inner);
}

TEST_F(MarkupTest, CustomTagsUseTheRegisteredInstancer) {
    ElementInstancerGeneric<Marker> instancer;
    // The factory is handed the address of a local, so the registration is taken back with nullptr
    // before the test ends.
    Factory::RegisterElementInstancer("zrv-color", &instancer);
    Element* box = add(document, "div");
    box->SetInnerRML("see <zrv-color primary>this</zrv-color>");
    // Child 0 is the text "see ", so the custom element is child 1. The cast gives null if the tag
    // had been built as a plain element.
    auto* marker = dynamic_cast<Marker*>(box->GetChild(1));
    ASSERT_NE(marker, nullptr);
    // An attribute without a value is still reported, and exactly once.
    EXPECT_EQ(marker->seen, std::vector<String>{"primary"});
    EXPECT_EQ(shape(marker), std::vector<String>{"#text:this"});
    Factory::RegisterElementInstancer("zrv-color", nullptr);
}

TEST_F(MarkupTest, BrokenMarkupKeepsItsText) {
    // Each pair is markup and the expected children of the box. A stray closing tag vanishes and
    // the text around it joins into one run, "ab". "&#60;" and "&#x3e;" decode to "<" and ">",
    // while "&#0;" and a lone "&" stay as written. In the last case "</p>" also closes the div
    // still open inside, so "three" lands beside the p, not in it.
    const std::pair<const char*, std::vector<String>> cases[] = {
        {"<div>open", {"div"}},
        {"a</span>b", {"#text:ab"}},
        {"x &bogus; y", {"#text:x &bogus; y"}},
        {"1 < 2", {"#text:1 < 2"}},
        {"tail <", {"#text:tail <"}},
        {"<div unterminated", {"#text:<div unterminated"}},
        {"a &#60; &#x3e; &#0; &", {"#text:a < > &#0; &"}},
        {"<!-- note -->z", {"#text:z"}},
        {"<p>one<div>two</p>three", {"p", "#text:three"}},
    };
    for (const auto& [markup, expected] : cases) {
        Element* box = add(document, "div");
        box->SetInnerRML(markup);
        EXPECT_EQ(shape(box), expected) << markup;
    }
    // The table compares only the top level, so the text inside the unclosed div is checked here.
    Element* box = add(document, "div");
    box->SetInnerRML("<div>open");
    EXPECT_EQ(shape(box->GetChild(0)), std::vector<String>{"#text:open"});
}

TEST_F(MarkupTest, DeepNestingIsFlattened) {
    String markup;
    for (int i = 0; i < 10000; ++i) markup += "<div>";
    Element* box = add(document, "div");
    box->SetInnerRML(markup + "x");
    int depth = 0;
    // Follows first children down from the box and counts each element that has any. The 10000
    // open tags must end up in fewer than 200 levels; the exact limit is left open.
    for (Element* e = box; e->GetNumChildren() > 0; e = e->GetChild(0)) ++depth;
    EXPECT_LT(depth, 200);
}

TEST_F(MarkupTest, InlineEventAttributesUseTheListenerInstancer) {
    struct Instancer : EventListenerInstancer {
        struct Listener : EventListener {
            void ProcessEvent(Event&) override { ++calls; }
            int calls = 0;
        } listener;
        EventListener* InstanceEventListener(const String& value, Element*) override {
            values.push_back(value);
            // Every value starting with "known" shares the one listener, so its count covers them
            // all. Null leaves the attribute without a handler, and the click on the second
            // element then adds nothing.
            return value.starts_with("known") ? &listener : nullptr;
        }
        std::vector<String> values;
    } instancer;
    Factory::RegisterEventListenerInstancer(&instancer);
    Element* box = add(document, "div");
    box->SetInnerRML("<button onclick=\"known:7\">go</button><div onclick=\"unknown\"/>");
    box->GetChild(0)->DispatchEvent(EventId::Click, {});
    box->GetChild(1)->DispatchEvent(EventId::Click, {});
    EXPECT_EQ(instancer.values, (std::vector<String>{"known:7", "unknown"}));
    EXPECT_EQ(instancer.listener.calls, 1);
    Factory::RegisterEventListenerInstancer(nullptr);
}

TEST_F(MarkupTest, DocumentFileWithHeadInlineAndLinkedSheets) {
    // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer to a
    // literal.
    char folder_template[] = "/tmp/zrv-document-XXXXXX";
    ASSERT_NE(mkdtemp(folder_template), nullptr);
    String folder = folder_template;
    {
        FILE* sheet = std::fopen((folder + "/look.rcss").c_str(), "w");
        std::fputs(".linked { opacity: 0.5; }", sheet);
        std::fclose(sheet);
        FILE* page = std::fopen((folder + "/page.rml").c_str(), "w");
        std::fputs("<rml>\n<head>\n<title>Page</title>\n<link type=\"text/rcss\" href=\"look.rcss\"/>\n"
                   "<style>.inline { opacity: 0.25; }</style>\n</head>\n"
                   "<body id=\"page\">\n<div class=\"linked\"/>\n<div class=\"inline\">hi</div>\n</body>\n</rml>\n",
                   page);
        std::fclose(page);
    }
    ElementDocument* loaded = context->LoadDocument(folder + "/page.rml");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetTitle(), "Page");
    EXPECT_EQ(loaded->GetId(), "page");
    // The line breaks between the tags in the body make no text children.
    ASSERT_EQ(loaded->GetNumChildren(), 2);
    // The two sheets set different opacities, so each value shows which sheet reached its element.
    EXPECT_FLOAT_EQ(loaded->GetChild(0)->GetProperty(PropertyId::Opacity)->Get<float>(), 0.5f);
    EXPECT_FLOAT_EQ(loaded->GetChild(1)->GetProperty(PropertyId::Opacity)->Get<float>(), 0.25f);
    EXPECT_EQ(loaded->ResolvePath("icons/a.svg"), folder + "/icons/a.svg");
    EXPECT_EQ(context->LoadDocument(folder + "/missing.rml"), nullptr);
    std::remove((folder + "/look.rcss").c_str());
    std::remove((folder + "/page.rml").c_str());
    // Removing a folder this way works only once it is empty, hence after both files.
    std::remove(folder.c_str());
}

// Paths that are no document: each as the document and as a linked sheet is
// refused with one line naming it, and the rest of the page stays.
TEST_F(MarkupTest, FilesThatAreNoDocumentAreRefusedWithOneLine) {
    zrvtest::LogCapture log;
    SetSystemInterface(&log);
    char folder_template[] = "/tmp/zrv-refused-XXXXXX";
    ASSERT_NE(mkdtemp(folder_template), nullptr);
    const String folder = folder_template;
    // Opening a fifo for plain reading blocks until a writer appears, and none ever does here.
    ASSERT_EQ(mkfifo((folder + "/fifo").c_str(), 0600), 0);
    ASSERT_EQ(mkdir((folder + "/folder").c_str(), 0700), 0);
    const String sheet_rule = ".linked { opacity: 0.5; }";
    // Pads the rule with spaces to the exact size wanted, so the content remains a valid sheet and
    // size is the only thing that differs.
    auto write = [&](const String& name, size_t size) {
        String content = sheet_rule;
        content.resize(size, ' ');
        FILE* f = std::fopen((folder + "/" + name).c_str(), "wb");
        std::fwrite(content.data(), 1, content.size(), f);
        std::fclose(f);
    };
    write("over.rcss", MaxSourceFileSize + 1);
    write("at_cap.rcss", MaxSourceFileSize);

    for (const String& path : {String("/dev/zero"), folder + "/fifo", folder + "/folder", folder + "/over.rcss"}) {
        // Emptied before each load, so the count of one line below belongs to that load alone.
        log.lines.clear();
        EXPECT_EQ(context->LoadDocument(path), nullptr) << path;
        ASSERT_EQ(log.lines.size(), 1u) << path;
        EXPECT_NE(log.lines[0].find("'" + path + "'"), String::npos) << log.lines[0];

        log.lines.clear();
        // The name given for the in-memory page need not exist as a file; its folder is the base
        // for relative links.
        ElementDocument* page = context->LoadDocumentFromMemory(
            "<rml><head><link type=\"text/rcss\" href=\"" + path +
                "\"/><style>.inline { opacity: 0.25; }</style></head>"
                "<body><div class=\"linked inline\">shown</div></body></rml>",
            folder + "/page.rml");
        ASSERT_NE(page, nullptr) << path;
        ASSERT_EQ(log.lines.size(), 1u) << path;
        EXPECT_NE(log.lines[0].find("'" + path + "'"), String::npos) << log.lines[0];
        ASSERT_EQ(page->GetNumChildren(), 1);
        EXPECT_FLOAT_EQ(page->GetChild(0)->GetProperty(PropertyId::Opacity)->Get<float>(), 0.25f) << path;
        page->Close();
    }
    // A sheet of exactly the cap is read.
    log.lines.clear();
    ElementDocument* page = context->LoadDocumentFromMemory(
        "<rml><head><link type=\"text/rcss\" href=\"at_cap.rcss\"/></head><body><div class=\"linked\"/></body></rml>",
        folder + "/page.rml");
    ASSERT_NE(page, nullptr);
    // The message is evaluated only when the check fails, so the first line is not read from an
    // empty list.
    EXPECT_TRUE(log.lines.empty()) << log.lines[0];
    EXPECT_FLOAT_EQ(page->GetChild(0)->GetProperty(PropertyId::Opacity)->Get<float>(), 0.5f);
    std::filesystem::remove_all(folder);
}
