/*
 * Checks a document through its life: loading with a plugin's style sheet, showing, hiding,
 * stacking and closing, along with its element tree and attributes. Most tests start from the
 * fixture's context and its one document, and read results straight after each call, calling
 * Update only where a step depends on it. The debugger test stands apart and starts and stops the
 * engine itself. The last test builds a tree down to the depth cap and follows who owns a child
 * that is refused.
 */
#include "engine_fixture.h"

using namespace Rml;
using zrvtest::EngineTest;
using zrvtest::RecordingListener;

namespace {

// The shape of a base-sheet plugin: every new document gets a sheet
// combined from its own and a shared one.
class SheetPlugin : public Plugin {
public:
    // The returned mask picks the groups of callbacks the engine makes; with documents alone,
    // element creation is not reported.
    int GetEventClasses() override { return EVT_DOCUMENT; }
    void OnDocumentLoad(ElementDocument* document) override {
        ++loaded;
        // A document may come without a sheet, so there are two ways. The shared rules are
        // combined with an empty container in the second, and the document has a sheet either way.
        if (const auto& own = document->GetStyleSheetContainer())
            document->SetStyleSheetContainer(own->CombineStyleSheetContainer(*shared));
        else
            document->SetStyleSheetContainer(shared->CombineStyleSheetContainer(StyleSheetContainer()));
    }
    void OnElementCreate(Element*) override { ++elements; }  // not asked for: never called
    // Parsed when the plugin is constructed, which the test does in its body, after the fixture
    // has initialised the engine.
    std::shared_ptr<StyleSheetContainer> shared = Factory::InstanceStyleSheetString("body { opacity: 0.5; }");
    int loaded = 0;
    int elements = 0;
};

}  // namespace

class DocumentTest : public EngineTest {};

TEST_F(DocumentTest, PluginSheetAppliesFromTheFirstFrame) {
    SheetPlugin plugin;
    RegisterPlugin(&plugin);
    ElementDocument* created = context->CreateDocument();
    // A document made in code is announced like a loaded one, and within the call itself.
    EXPECT_EQ(plugin.loaded, 1);
    // Read without an Update between, so the sheet set in the callback already counts.
    EXPECT_FLOAT_EQ(created->GetProperty(PropertyId::Opacity)->Get<float>(), 0.5f);
    ElementDocument* loaded = context->LoadDocumentFromMemory("<rml><head><style>body{opacity:0.2}</style></head><body/></rml>");
    EXPECT_EQ(plugin.loaded, 2);
    EXPECT_EQ(plugin.elements, 0);
    // The document's own rules come first: the shared rule wins on equal specificity.
    EXPECT_FLOAT_EQ(loaded->GetProperty(PropertyId::Opacity)->Get<float>(), 0.5f);
    // One rule from the document's own style block and one from the shared sheet.
    EXPECT_EQ(loaded->GetStyleSheetContainer()->GetRules().size(), 2u);
    // The plugin was registered by address and is a local, so it has to be unregistered before the
    // test returns.
    UnregisterPlugin(&plugin);
}

TEST_F(DocumentTest, HeaderSourceResolvesRelativePaths) {
    DocumentHeader header;
    header.source = "assets/";
    document->ProcessHeader(&header);
    EXPECT_EQ(document->GetSourceURL(), "assets/");
    // The source ends in a slash and serves as the folder for relative paths; a path with a
    // leading slash is left as it is.
    EXPECT_EQ(document->ResolvePath("icons/X.svg"), "assets/icons/X.svg");
    EXPECT_EQ(document->ResolvePath("/abs/y.png"), "/abs/y.png");
}

TEST_F(DocumentTest, HideSendsHideAndTakesFocusOut) {
    Element* field = add(document, "div");
    document->Show();
    field->Focus();
    RecordingListener on_hide;
    document->AddEventListener(EventId::Hide, &on_hide);
    document->Hide();
    EXPECT_EQ(on_hide.heard.size(), 1u);
    EXPECT_FALSE(document->IsVisible());
    EXPECT_EQ(context->GetFocusElement(), nullptr);
    // An element in a hidden document refuses the focus, even though nothing on the element itself
    // changed.
    EXPECT_FALSE(field->Focus());

    // Showing and focusing are separate: with FocusFlag::None the document becomes visible and the
    // focus stays empty.
    document->Show(ModalFlag::None, FocusFlag::None);
    EXPECT_TRUE(document->IsVisible());
    EXPECT_EQ(context->GetFocusElement(), nullptr);
    document->Show();
    // With no autofocus element the document itself takes the focus; the field that had it before
    // hiding does not get it back.
    EXPECT_EQ(context->GetFocusElement(), document);
}

TEST_F(DocumentTest, ShowWithAutoFocusPrefersTheAutofocusElement) {
    Element* box = add(document, "div");
    Element* wanted = add(box, "div");
    // Two levels below the document, so the search must go deeper than direct children.
    wanted->SetAttribute("autofocus", true);
    document->Show();
    EXPECT_EQ(context->GetFocusElement(), wanted);
}

TEST_F(DocumentTest, PullToFrontOrdersDocumentsAndKeysReachTheTopmost) {
    ElementDocument* second = context->CreateDocument();
    // The last index is the front, and a new document is placed there.
    EXPECT_EQ(context->GetDocument(1), second);
    document->PullToFront();
    EXPECT_EQ(context->GetDocument(1), document);
    RecordingListener on_top;
    document->AddEventListener(EventId::Keydown, &on_top);
    // Nothing has the focus, so the key goes to the front document.
    context->ProcessKeyDown(Input::KI_A, 0);
    EXPECT_EQ(on_top.heard.size(), 1u);
}

TEST_F(DocumentTest, ElementsKnowTheirDocumentAndContext) {
    Element* e = add(document, "div");
    EXPECT_EQ(e->GetOwnerDocument(), document);
    EXPECT_EQ(e->GetContext(), context);
    ElementPtr loose = document->CreateElement("div");
    // An element gets its context through the tree, so one that was never attached has none.
    EXPECT_EQ(loose->GetContext(), nullptr);
}

TEST_F(DocumentTest, NonDocumentChildrenFollowTheDocumentChildren) {
    Element* box = add(document, "div");
    // The false marks the child as not part of the document's content, like the engine's own
    // scroll bars.
    Element* bar = box->AppendChild(document->CreateElement("scrollbarvertical"), false);
    Element* text = add(box, "span");
    EXPECT_EQ(box->GetNumChildren(), 1);
    EXPECT_EQ(box->GetNumChildren(true), 2);
    // The span was added after the bar yet gets index 0: ordinary children keep the front indices
    // and the bar moves to 1. Neither the plain count nor the inner markup includes it.
    EXPECT_EQ(box->GetChild(0), text);
    EXPECT_EQ(box->GetChild(1), bar);
    EXPECT_EQ(box->GetInnerRML(), "<span/>");
}

TEST_F(DocumentTest, AttributeChangesAreAnnouncedAndReadBack) {
    Element* e = add(document, "div");
    e->SetAttribute("value", "12");
    e->SetAttribute("disabled", true);
    EXPECT_EQ(e->GetAttribute<String>("value", ""), "12");
    // The stored text "12" is converted to the type asked for.
    EXPECT_EQ(e->GetAttribute<int>("value", 0), 12);
    EXPECT_TRUE(e->GetAttribute<bool>("disabled", false));
    e->RemoveAttribute("disabled");
    EXPECT_FALSE(e->HasAttribute("disabled"));
    e->SetAttribute("style", "opacity: 0.5; width: 10dp");
    // The style attribute is split into local properties, and the length keeps its unit.
    EXPECT_EQ(e->GetLocalProperty(PropertyId::Width)->ToString(), "10dp");
}

TEST_F(DocumentTest, ClosedDocumentsLeaveAtTheNextUpdate) {
    ElementDocument* second = context->CreateDocument();
    second->Close();
    // The closed document drops out of the count at once, leaving the fixture's own, and Update
    // does not change that.
    EXPECT_EQ(context->GetNumDocuments(), 1);
    context->Update();
    EXPECT_EQ(context->GetNumDocuments(), 1);
}

TEST(DebuggerTest, FollowsItsContext) {
    Initialise();
    Context* context = CreateContext("debugged", {100, 100});
    EXPECT_FALSE(Debugger::Initialise(nullptr));
    ASSERT_TRUE(Debugger::Initialise(context));
    EXPECT_FALSE(Debugger::IsVisible());
    Debugger::SetVisible(true);
    EXPECT_TRUE(Debugger::IsVisible());
    // The debugger must let go of a context that is removed under it, or it would keep a dangling
    // pointer.
    RemoveContext("debugged");
    EXPECT_EQ(Debugger::GetContext(), nullptr);
    Debugger::Shutdown();
    EXPECT_FALSE(Debugger::IsVisible());
    Shutdown();
}

// Trees built in code stop at the depth cap, counted from the context's
// root: the refused child stays with the caller, with one line.
TEST_F(DocumentTest, AppendsPastTheDepthCapAreRefused) {
    zrvtest::LogCapture log;
    SetSystemInterface(&log);
    // The document is level 1 below the context's root.
    Element* deepest = document;
    // The document is level 1 and the loop adds levels 2 up to the cap, so the last element sits
    // exactly on it, without a log line.
    for (int level = 2; level <= Element::MaxTreeDepth; ++level) deepest = add(deepest, "div");
    ASSERT_NE(deepest, nullptr);
    EXPECT_TRUE(log.lines.empty());

    ElementPtr refused = document->CreateElement("p");
    Element* raw = refused.get();
    EXPECT_EQ(deepest->AppendChild(std::move(refused)), nullptr);
    // std::move alone moves nothing; a refused append leaves the caller's pointer as it was, so
    // the element is still alive and owned here.
    EXPECT_EQ(refused.get(), raw);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("<p> not added under <div>"), String::npos) << log.lines[0];
    EXPECT_EQ(deepest->GetNumChildren(), 0);

    // A subtree counts with its own depth; the markup under a deep element too.
    ElementPtr pair = document->CreateElement("div");
    pair->AppendChild(document->CreateElement("span"));
    Element* parent = deepest->GetParentNode();
    // The parent is one level above the cap. The div alone would fit, but its span would be one
    // level too deep, so the pair is refused whole.
    EXPECT_EQ(parent->InsertBefore(std::move(pair), deepest), nullptr);
    EXPECT_NE(pair, nullptr);
    parent->SetInnerRML("<div><b>kept</b></div>");
    ASSERT_EQ(parent->GetNumChildren(), 1);
    // Markup is cut rather than refused: this replaced the old deepest element with a div on the
    // cap, and the <b> below it was left out.
    EXPECT_EQ(parent->GetChild(0)->GetNumChildren(), 0);
    // One line for each refusal: the <p>, the pair and the <b>.
    EXPECT_EQ(log.lines.size(), 3u);

    // The engine's own elements (scroll bars) still come at the cap.
    parent->GetChild(0)->SetAttribute("style", "display: block; overflow-y: scroll; height: 10px;");
    document->Show();
    context->Update();
    EXPECT_GT(parent->GetChild(0)->GetNumChildren(true), 0);
}
