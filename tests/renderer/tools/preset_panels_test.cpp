// The preset panels in a Dear ImGui context of their own: the name popup's
// rules, clicks on the list's boxes and buttons, the library controls with
// scripted dialogs, and what the editors show.
#include <gtest/gtest.h>

#include <fstream>

#include "dlr/tools/preset_panels.h"
#include "imgui_headless.h"
#include "scripted_dialogs.h"

namespace {

namespace fs = std::filesystem;
using DLR::PresetNameStatus;

// The steps share one library, so each sees what the earlier ones left: names a and b, then a and
// B after the rename, and at last a, B and n. Moving or dropping a step changes what the later
// ones check.
TEST(PresetNameTest, EmptyOrTakenNamesAreRefusedCaseCounts) {
    DLR::PresetSceneLibrary library;
    library.presetMap["a"];
    library.presetMap["b"];
    // Names are compared as typed, with no trimming or case folding: with "a" taken, "A" and "a "
    // are still free, and a single space counts as a name because just the zero-length string is
    // Empty.
    const struct {
        const char *typed;
        // Empty when a new preset is being named; otherwise the name of the preset being renamed,
        // which doesn't count as taken for itself.
        const char *oldName;
        PresetNameStatus status;
    } cases[] = {
        {"", "", PresetNameStatus::Empty},
        {"a", "", PresetNameStatus::InUse},
        {"a", "b", PresetNameStatus::InUse},
        {"A", "", PresetNameStatus::Valid},
        {"a ", "", PresetNameStatus::Valid},
        {" ", "", PresetNameStatus::Valid},
        {"a", "a", PresetNameStatus::Valid},  // renaming to its own name
    };
    for (const auto &c : cases) {
        EXPECT_EQ(DLR::presetNameStatus(library, c.typed, c.oldName), c.status) << "'" << c.typed << "'";
    }
    EXPECT_STREQ(DLR::presetNameMessage(PresetNameStatus::Empty), "Please enter a valid name.");
    EXPECT_STREQ(DLR::presetNameMessage(PresetNameStatus::InUse), "That name is already being used.");
    EXPECT_EQ(DLR::presetNameMessage(PresetNameStatus::Valid), nullptr);

    // The value a new preset is to start from. The 7 marks it, so the last step can tell that the
    // inserted preset was copied from here and not default-made.
    DLR::PresetScene fresh;
    fresh.tonemapWhite = 7.0f;
    std::string selected = "a";
    EXPECT_FALSE(DLR::applyPresetName(library, selected, "a", fresh)) << "a rename to itself changes nothing";
    library.presetMap["b"].tonemapBlack = 3.0f;
    selected = "b";
    // A rename moves the entry to the new key and takes the selection along; the black level of 3
    // shows that the value moved with it.
    EXPECT_TRUE(DLR::applyPresetName(library, selected, "B", fresh));
    EXPECT_EQ(selected, "B");
    EXPECT_EQ(library.presetMap.count("b"), 0u);
    EXPECT_EQ(library.presetMap["B"].tonemapBlack, 3.0f) << "renamed with its value";
    selected = "gone";  // removed meanwhile
    // With a selected name that the library no longer holds, the call still returns true and the
    // selection takes the new name, but no entry is made, neither from the old value nor from
    // fresh.
    EXPECT_TRUE(DLR::applyPresetName(library, selected, "c", fresh));
    EXPECT_EQ(selected, "c");
    EXPECT_EQ(library.presetMap.count("c"), 0u);
    // An empty selection is what turns the call from a rename into the making of a new preset.
    selected.clear();
    EXPECT_TRUE(DLR::applyPresetName(library, selected, "n", fresh));
    EXPECT_EQ(library.presetMap["n"].tonemapWhite, 7.0f);
    EXPECT_TRUE(selected.empty()) << "a new preset is not selected";
}

// A headless context with the panels in one fixed window; clicks are a
// frame with the button down over a point and one with it released. A
// frame takes what the dialogs of the frames before it answered.
class PresetPanelTest : public dlr_test::ScriptedDialogs {
protected:
    // GoogleTest builds the fixture anew for each test, so open popups, window places and hover
    // state don't carry over from one test to the next.
    dlr_test::HeadlessImGui imgui;

    // Runs body as the content of one frame and returns the text its widgets logged, which lets a
    // test check what is shown without looking at pixels.
    template <typename Body>
    std::string frame(Body body) {
        platform::wait_for_dialogs();
        ImGui::NewFrame();
        // Applied to the next Begin, so both calls must come before it. The click helpers work out
        // their points from this fixed layout.
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(600, 400));
        ImGui::Begin("Presets");
        ImGui::LogToBuffer();
        body();
        // Copied before LogFinish, which clears the buffer, and before End, which would finish the
        // logging of a top-level window by itself.
        std::string text = imgui.context->LogBuffer.c_str();
        ImGui::LogFinish();
        ImGui::End();
        ImGui::Render();
        return text;
    }
    // Runs four frames: hover, press, release, and one with the cursor away. The press needs a
    // frame with the button up and the item hovered before it, as the library looks for the change
    // from up to down.
    template <typename Body>
    void click(ImVec2 at, Body body) {
        ImGuiIO &io = ImGui::GetIO();
        io.MousePos = at;
        frame(body);
        io.MouseDown[0] = true;
        frame(body);
        io.MouseDown[0] = false;
        frame(body);
        // Buttons act on release, so a dialog is asked for in the frame above. This last frame
        // waits for its answer and lets the panel take it, which is why tests can check the result
        // right after click.
        io.MousePos = ImVec2(-1, -1);
        frame(body);
    }

    // Searches by part of the name because the library builds a child window's name from its
    // parent's name, its label and an identifier. Closed windows stay in the context's list, so
    // the Active test is what makes a closed popup come back as null.
    ImGuiWindow *window(const char *namePart) const {
        for (ImGuiWindow *w : imgui.context->Windows) {
            if (std::string(w->Name).find(namePart) != std::string::npos && w->Active) {
                return w;
            }
        }
        return nullptr;
    }
    // Repeats the library's own sum for a button: the label without any "##" part, plus the frame
    // padding on both sides. The points below miss their buttons if a panel sizes them
    // differently.
    static ImVec2 buttonSize(const char *label) {
        const ImVec2 text = ImGui::CalcTextSize(label, nullptr, true);
        const ImVec2 pad = ImGui::GetStyle().FramePadding;
        return ImVec2(text.x + 2 * pad.x, text.y + 2 * pad.y);
    }
    // The centre of the first row's enable box.
    ImVec2 firstEnableBox(const char *list) const {
        // The list must have been drawn in the frame before, since its place is read from the
        // child window.
        const ImGuiWindow *child = window(list);
        // A checkbox is a square with sides of one frame height, so half of that from the list's
        // corner is its centre.
        const float half = ImGui::GetFrameHeight() / 2;
        return ImVec2(child->Pos.x + half, child->Pos.y + half);
    }
    // The centre of button `index` of the controls row below the list.
    ImVec2 controlButton(const char *list, int index) const {
        // The texts and their order must match the panel's row, because the widths of the earlier
        // buttons give the place of the later ones. Index 2, for example, lies past "New preset",
        // "Load library" and two spacings.
        static const char *labels[] = {"New preset", "Load library", "Save library"};
        const ImGuiWindow *child = window(list);
        const ImGuiStyle &style = ImGui::GetStyle();
        float x = ImGui::FindWindowByName("Presets")->DC.CursorStartPos.x;
        for (int i = 0; i < index; i++) {
            x += buttonSize(labels[i]).x + style.ItemSpacing.x;
        }
        // Below the list come a spacing, one line of font height and another spacing, then the
        // buttons.
        const float y = child->Pos.y + child->Size.y + style.ItemSpacing.y + ImGui::GetFontSize() + style.ItemSpacing.y;
        const ImVec2 size = buttonSize(labels[index]);
        return ImVec2(x + size.x / 2, y + size.y / 2);
    }
    // The centre of "OK" in the name popup.
    ImVec2 namePopupOK() const {
        // The popup must be open and already drawn; a test therefore runs a frame between asking
        // for it and calling this.
        const ImGuiWindow *popup = window("New preset name");
        const ImVec2 size = buttonSize("OK");
        // "OK" sits under one framed row, so the point goes down by a frame height and a spacing,
        // then by half the button.
        return ImVec2(popup->DC.CursorStartPos.x + size.x / 2, popup->DC.CursorStartPos.y + ImGui::GetFrameHeight() +
                                                                  ImGui::GetStyle().ItemSpacing.y + size.y / 2);
    }
};

TEST_F(PresetPanelTest, ANewPresetFromACallIsNamedInThePopup) {
    DLR::PresetDrawCallLibrary library;
    DLR::PresetMaterialLibrary materials;
    // This preset keeps its default key and mask, and the lookup below still finds it for a key
    // with other values.
    library.presetMap["a"].materialPresetName = "m";
    materials.presetMap["m"];
    DLR::PresetDrawCallInspector inspector;
    inspector.selectedPresetName = "a";
    DLR::DrawCallKey key;
    key.combineL = 0x1234;
    key.tmemHashes[0] = 99;
    auto draw = [&] { DLR::drawPresetList(inspector, library); };
    frame(draw);
    // This records the key, a full mask and a request. The popup itself opens when the list is
    // next drawn, and that frame also takes the request back.
    inspector.openNewPresetPopup(key);
    EXPECT_EQ(inspector.newPreset.mask.attribute, ~uint64_t(0));
    EXPECT_EQ(inspector.newPreset.mask.otherModeH, 0xFFFFFFFFu);
    frame(draw);
    EXPECT_NE(window("New preset name"), nullptr);
    EXPECT_TRUE(inspector.selectedPresetName.empty()) << "the request clears the selection";
    EXPECT_FALSE(inspector.openNewPresetRequested);

    // A name in use: "OK" is disabled.
    ASSERT_EQ(library.findMaterialIndex(key, materials).size(), 1u);
    // The name goes straight into the popup's buffer instead of being typed. The lookup above has
    // left one entry in materialPresets: a refused click must keep it, an accepted one must empty
    // it.
    std::strcpy(inspector.presetNameBuffer, "a");
    click(namePopupOK(), draw);
    EXPECT_EQ(library.presetMap.size(), 1u);
    EXPECT_EQ(library.materialPresets.size(), 1u) << "nothing changed, nothing reset";

    // One that differs in case only is taken, with the call's key and a full mask.
    std::strcpy(inspector.presetNameBuffer, "A");
    click(namePopupOK(), draw);
    ASSERT_EQ(library.presetMap.count("A"), 1u);
    const DLR::PresetDrawCall &made = library.presetMap["A"];
    EXPECT_EQ(made.key, key);
    EXPECT_EQ(made.mask.attribute, ~uint64_t(0));
    EXPECT_TRUE(made.matches(key));
    EXPECT_EQ(window("New preset name"), nullptr) << "the popup closed";
    EXPECT_TRUE(library.materialPresets.empty()) << "the change reset the caches";
    EXPECT_EQ(inspector.newPreset.key, DLR::DrawCallKey()) << "the next new preset starts from a zero key";
    EXPECT_EQ(inspector.newPreset.mask.attribute, ~uint64_t(0)) << "its mask stays";
}

TEST_F(PresetPanelTest, DisablingAMatchingPresetResetsTheCaches) {
    DLR::PresetDrawCallLibrary library;
    DLR::PresetMaterialLibrary materials;
    // The two light scales tell the materials apart, so the checks can see which preset an index
    // leads to.
    materials.presetMap["m1"].lightScale = 1.0f;
    materials.presetMap["m2"].lightScale = 2.0f;
    library.presetMap["a"].materialPresetName = "m1";
    library.presetMap["b"].materialPresetName = "m2";
    DLR::PresetDrawCallInspector inspector;
    const DLR::DrawCallKey key;
    // The range holds positions in materialPresets, so it is of no use once that list is emptied;
    // the test looks the key up again after the click.
    auto range = library.findMaterialIndex(key, materials);
    ASSERT_EQ(range.size(), 2u);
    EXPECT_EQ(library.materialPresets[range[0]].lightScale, 1.0f);
    EXPECT_EQ(library.materialPresets[range[1]].lightScale, 2.0f);

    auto draw = [&] { DLR::drawPresetList(inspector, library); };
    frame(draw);
    // The first row belongs to "a".
    click(firstEnableBox("##drawCallPresets"), draw);
    EXPECT_FALSE(library.presetMap["a"].enabled);
    EXPECT_TRUE(library.materialPresets.empty());
    range = library.findMaterialIndex(key, materials);
    ASSERT_EQ(range.size(), 1u);
    EXPECT_EQ(library.materialPresets[range[0]].lightScale, 2.0f) << "only b's material";
}

TEST_F(PresetPanelTest, LoadAndSaveGoThroughTheDialogs) {
    // The process id keeps test runs that go on at the same time out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("zrv-preset-panel-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    DLR::PresetSceneLibrary library;
    library.presetMap["first"].tonemapWhite = 4.0f;
    DLR::PresetSceneInspector inspector;
    bool changed = false;
    // Results are or-ed together because a click draws four frames and the change is reported by
    // one of them, not necessarily the last.
    auto draw = [&] { changed |= DLR::drawPresetList(inspector, library); };
    frame(draw);

    // Set before the click, since the dialog is answered while the click's frames run.
    answer = {true, {folder / "scenes.json"}};
    click(controlButton("##scenePresets", 2), draw);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(changed) << "a save counts as a change";
    ASSERT_TRUE(fs::exists(folder / "scenes.json"));

    // Cancelling changes nothing.
    changed = false;
    answer = {};
    click(controlButton("##scenePresets", 1), draw);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_FALSE(changed);
    EXPECT_EQ(library.presetMap.size(), 1u);

    // A load replaces the library; a missing file leaves it empty.
    library.presetMap["other"];
    // "other" was added after the save, so a size of 1 after loading shows that the file replaced
    // the library and wasn't merged into it.
    answer = {true, {folder / "scenes.json"}};
    click(controlButton("##scenePresets", 1), draw);
    EXPECT_TRUE(changed);
    ASSERT_EQ(library.presetMap.size(), 1u);
    EXPECT_EQ(library.presetMap["first"].tonemapWhite, 4.0f);
    answer = {true, {folder / "missing.json"}};
    // Capturing starts before the click because the failed load prints its message during the
    // click's frames.
    testing::internal::CaptureStderr();
    click(controlButton("##scenePresets", 1), draw);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Unable to open file at"), std::string::npos);
    EXPECT_TRUE(library.presetMap.empty());
    fs::remove_all(folder);

    // "New preset" names a fresh preset with the renderer's values.
    click(controlButton("##scenePresets", 0), draw);
    std::strcpy(inspector.presetNameBuffer, "new");
    frame(draw);
    click(namePopupOK(), draw);
    ASSERT_EQ(library.presetMap.count("new"), 1u);
    // Nothing in this test sets 1.5; it comes from the values the panel gives a new preset.
    EXPECT_EQ(library.presetMap["new"].giDiffuseStrength, 1.5f);
    EXPECT_TRUE(library.presetMap["new"].enabled);
}

TEST_F(PresetPanelTest, ADeletionClearsOnlyItsOwnSelection) {
    DLR::PresetMaterialLibrary library;
    library.presetMap["a"];
    library.presetMap["b"];
    DLR::PresetMaterialInspector inspector;
    inspector.selectedPresetName = "a";
    auto draw = [&] { DLR::drawPresetList(inspector, library); };
    // A deletion is a name left in the inspector, carried out when the list is next drawn. Here it
    // differs from the selection, which must survive; the second one matches it and must clear it.
    inspector.pendingDeletePresetName = "b";
    frame(draw);
    EXPECT_EQ(library.presetMap.count("b"), 0u);
    EXPECT_EQ(inspector.selectedPresetName, "a");
    inspector.pendingDeletePresetName = "a";
    frame(draw);
    EXPECT_TRUE(library.presetMap.empty());
    EXPECT_TRUE(inspector.selectedPresetName.empty());
}

TEST_F(PresetPanelTest, EditorsShowWhatTheirSwitchesSay) {
    // Material: a value shows only while its bit is set, with what it held.
    DLR::PresetMaterialLibrary materials;
    DLR::PresetLightsLibrary lights;
    DLR::PresetMaterialInspector materialInspector;
    DLR::PresetMaterial &material = materials.presetMap["m"];
    material.description.roughnessFactor = 0.625f;
    auto editMaterial = [&] { DLR::editSelectedPreset(materialInspector, materials, lights); };
    EXPECT_TRUE(frame(editMaterial).empty()) << "no selection, nothing drawn";
    materialInspector.selectedPresetName = "m";
    std::string text = frame(editMaterial);
    EXPECT_NE(text.find("Roughness factor"), std::string::npos);
    EXPECT_EQ(text.find("0.625"), std::string::npos);
    EXPECT_EQ(text.find("Light scale"), std::string::npos) << "no light preset, no light rows";
    // Bit 4 switches the roughness factor on. The 0.625 stored earlier appears unchanged, so a
    // switched-off value is hidden and not lost.
    material.description.enabledAttributes = 1u << 4;
    EXPECT_NE(frame(editMaterial).find("0.625"), std::string::npos);
    // The lights library holds no "lamp": a name that isn't empty is enough to bring up the light
    // rows.
    material.lightPresetName = "lamp";
    EXPECT_NE(frame(editMaterial).find("Light scale"), std::string::npos);

    // Scene: the estimate switch chooses the ambient controls.
    DLR::PresetSceneLibrary scenes;
    DLR::PresetSceneInspector sceneInspector;
    sceneInspector.selectedPresetName = "s";
    scenes.presetMap["s"];
    auto editScene = [&] { DLR::editSelectedPreset(sceneInspector, scenes); };
    text = frame(editScene);
    // A default scene preset has the estimate on, so the intensity control shows until the switch
    // is turned off below.
    EXPECT_NE(text.find("Ambient Intensity"), std::string::npos);
    EXPECT_EQ(text.find("Ambient Base Color"), std::string::npos);
    EXPECT_NE(text.find("Eye Adaption Update Time"), std::string::npos);
    scenes.presetMap["s"].estimateAmbientLight = false;
    text = frame(editScene);
    EXPECT_EQ(text.find("Ambient Intensity"), std::string::npos);
    EXPECT_NE(text.find("Ambient No GI Color"), std::string::npos);

    // Draw call: the presets of an equal key are listed as duplicates.
    DLR::PresetDrawCallLibrary calls;
    DLR::PresetDrawCallInspector callInspector;
    // The keys differ in combineL, 1 against 2, so no duplicates are listed until "c" arrives with
    // the 1 of "a".
    calls.presetMap["a"].key.combineL = 1;
    calls.presetMap["b"].key.combineL = 2;
    callInspector.selectedPresetName = "a";
    auto editCall = [&] { DLR::editSelectedPreset(callInspector, calls, materials); };
    EXPECT_EQ(frame(editCall).find("Duplicate calls:"), std::string::npos);
    calls.presetMap["c"].key.combineL = 1;
    text = frame(editCall);
    // Has to stop the test on failure: a missing heading gives npos, and a search starting there
    // finds nothing, so the check that "b" is absent would pass without meaning.
    ASSERT_NE(text.find("Duplicate calls:"), std::string::npos);
    EXPECT_NE(text.find("c", text.find("Duplicate calls:")), std::string::npos);
    // Starts at the heading because the letter may well occur in the labels above it.
    EXPECT_EQ(text.find("b", text.find("Duplicate calls:")), std::string::npos);
}

}  // namespace
