// The debugger's dumps and the texture replacement panel over a real texture
// cache (recording GPU interface) and scripted dialogs: the hash on the
// clipboard, the refusals, a replacement chosen in the pack's folder, the
// stored properties, PNG and TMEM dumps of cached textures, shader texts.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "dlr/gpu_core/raster_shader.h"
#include "dlr/textures/tmem_decoding.h"
#include "pack_fixture.h"
#include "panel_fixture.h"
#include "recording_cache.h"

namespace {

namespace fs = std::filesystem;
using DLR::ReplacementShift;

// Binary mode keeps the bytes as they are on disk. A file that can't be opened reads as an empty
// string, so a comparison with a non-empty expected text fails instead of throwing.
std::string readText(const fs::path &path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// GoogleTest builds a new fixture for each test, so cache, folder, requests and answers start
// fresh. The reference cache is bound from c, so c has to stay declared before it.
struct Dumps : panel_test::Panels {
    cache_test::RecordingCache c;
    DLR::TextureCache &cache = *c.cache;
    zip_test::TempFolder temp;

    // Builds a pack on disk: the manifest becomes dlr.json and each listed image a 2x2 PNG at its
    // path relative to the root. The returned root is what the tests load.
    fs::path folder(const std::string &name, const std::string &manifest,
                    const std::vector<std::string> &images = {}) {
        const fs::path root = temp.path / name;
        fs::create_directories(root);
        zip_test::writeFile(root / "dlr.json", zip_test::bytesOf(manifest));
        for (const std::string &image : images) {
            // An image such as "sub/new.png" needs its subfolder before the file can be written.
            fs::create_directories((root / image).parent_path());
            zip_test::writeFile(root / image, pack_test::png(2, 2));
        }
        return root;
    }
    // Draws one frame with nothing but the replacement panel. A dialog asked for in one call is
    // answered in the next, so a test that expects a chosen file to take effect calls this twice.
    std::string panel(uint64_t hash, ReplacementShift shift = ReplacementShift::Auto) {
        return frame([&] { debugger.textureReplacementPanel(cache, hash, shift); });
    }
    // Popups stay open only while they are drawn every frame.
    bool popupOpen(uint64_t hash, const char *name) {
        // The query runs inside the frame because IsPopupOpen resolves the name in the ID scope of
        // the current window. Each call therefore also draws the panel once more and advances the
        // UI by a frame.
        bool open = false;
        frame([&] {
            debugger.textureReplacementPanel(cache, hash, ReplacementShift::Auto);
            open = ImGui::IsPopupOpen(name);
        });
        return open;
    }
    // A texture of the cache with these TMEM bytes.
    void cacheTexture(uint64_t hash, uint32_t width, uint32_t height, std::vector<uint8_t> bytes) {
        // The map receives the raw pointer and the test does not touch the texture afterwards. The
        // add happens under textureMapMutex, the same lock the tests hold when they read the map.
        auto *texture = new DLR::Texture;
        texture->width = width;
        texture->height = height;
        texture->bytesTMEM = std::move(bytes);
        std::lock_guard lock(cache.textureMapMutex);
        cache.textureMap.add(hash, 0, texture);
    }
    // Queue the answer before the frame in which the button is pressed: the provider takes it when
    // that frame's dialog is asked for, and an empty queue counts as a cancelled dialog.
    void answer(const fs::path &path) { answers.push_back({true, {path}}); }
};

// The first frame only supplies the text. The press is taken by the second, which fills the
// clipboard. The clipboard form has the sixteen zero-padded digits without the 0x that the panel
// shows.
TEST_F(Dumps, CopyHashPutsSixteenDigitsOnTheClipboard) {
    const std::string text = panel(1);
    EXPECT_NE(text.find("Hash: 0x0000000000000001"), std::string::npos) << text;
    EXPECT_EQ(text.find("Replacement:"), std::string::npos);
    press(idOf("Copy hash"));
    panel(1);
    EXPECT_STREQ(ImGui::GetClipboardText(), "0000000000000001");
}

TEST_F(Dumps, ReplaceIsRefusedUnlessOneCurrentDirectoryIsLoaded) {
    const fs::path current = folder("current", pack_test::manifest({{0x20, "a"}}), {"a.png"});
    const fs::path old = folder("old", pack_test::manifest({}, 4));
    // The refusals are told apart by popup: no directory or two directories give the "directory
    // only" one, and a single directory with the outdated manifest gives the other. With two packs
    // loaded, the outdated one among them does not change which popup appears.
    struct Case {
        std::vector<DLR::ReplacementDirectory> packs;
        const char *popup;
        const char *close;
    } cases[] = {
        {{}, "Replace directory only", "Close##replaceDirectoryOnly"},
        {{{current}, {old}}, "Replace directory only", "Close##replaceDirectoryOnly"},
        {{{old}}, "Replace outdated", "Close##replaceOutdated"},
    };
    for (const Case &k : cases) {
        if (k.packs.empty()) {
            cache.clearReplacements();
        } else {
            ASSERT_TRUE(cache.loadReplacementDirectories(k.packs));
        }
        // The first frame takes the press, and popupOpen draws another that must still show the
        // popup. Each round closes its popup again, so the next case can't pass on a popup left
        // over from this one.
        press(idOf("Replace"));
        panel(0x20);
        EXPECT_TRUE(popupOpen(0x20, k.popup)) << k.popup;
        panel(0x20);
        ASSERT_NE(topPopup(), nullptr);
        // The Close button lives in the popup's own window, so its identifier is hashed from that
        // window. idOf hashes from the test window and would give a different value.
        press(topPopup()->GetID(k.close));
        panel(0x20);
        EXPECT_FALSE(popupOpen(0x20, k.popup));
    }
    // In none of the three cases was the file dialog reached: the refusal comes before a file is
    // asked for.
    EXPECT_TRUE(requests.empty());
}

TEST_F(Dumps, AnImageInThePackFolderBecomesTheHashesReplacement) {
    const fs::path pack = folder("pack", pack_test::manifest({}), {"sub/new.png"});
    ASSERT_TRUE(cache.loadReplacementDirectory({pack}));

    // Cancelled: nothing is asked of the cache.
    press(idOf("Replace"));
    panel(0x30);
    // The request is recorded even though no answer was queued; the provider then returns an empty
    // result, which is the cancelled dialog.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, platform::FileDialogKind::Open);
    ASSERT_EQ(requests[0].filters.size(), 1u);
    EXPECT_EQ(requests[0].filters[0].name, "Image Files");
    EXPECT_EQ(requests[0].filters[0].extensions, "dds,png");
    EXPECT_TRUE(debugger.fileDialogResults->textureReplacementPath.empty());

    // Through a ".." step that the canonical form removes.
    answer(pack / "sub" / ".." / "sub" / "new.png");
    press(idOf("Replace"));
    // None is passed in both frames, so the shift checked in the stored entry can be told from the
    // Auto that panel passes by default.
    panel(0x30, ReplacementShift::None);
    panel(0x30, ReplacementShift::None);  // the answer, a frame later
    EXPECT_TRUE(debugger.fileDialogResults->textureReplacementPath.empty());
    EXPECT_FALSE(popupOpen(0x30, "Replace error"));
    {
        // The block limits the lock to the lookup, so it is free again before the next frame lets
        // the panel work on the cache.
        std::lock_guard lock(cache.textureMapMutex);
        const DLR::ReplacementTexture entry =
            cache.textureMap.replacementMap.directoryDatabase.getReplacement(uint64_t(0x30));
        // The stored path is relative to the pack root and has no extension:
        // pack/sub/../sub/new.png becomes "sub/new". The panel text below shows the file with its
        // extension, "sub/new.png".
        EXPECT_EQ(entry.path, "sub/new");
        EXPECT_EQ(entry.shift, ReplacementShift::None);
    }
    const std::string text = panel(0x30);
    EXPECT_NE(text.find("Replacement: sub/new.png"), std::string::npos) << text;
    EXPECT_EQ(text.find("Properties can only be edited"), std::string::npos);

    // A sibling of the pack folder is reached through "..".
    answer(temp.path / "other" / "x.png");
    press(idOf("Replace"));
    // The first frame asks for the file and the second takes the path. Nothing was written at that
    // path, and still no error popup may open.
    panel(0x32);
    panel(0x32);
    EXPECT_FALSE(popupOpen(0x32, "Replace error"));

    // A request for another hash waits for that hash's panel.
    debugger.fileDialogResults->textureReplacementPath = pack / "sub" / "new.png";
    debugger.fileDialogResults->textureReplacementHash = 0x31;
    // The path and hash were set by hand, without a dialog. Drawing the panel for 0x30 must leave
    // a request for 0x31 untouched; drawing it for 0x31 consumes the path, and the frame after
    // that shows the replacement.
    panel(0x30);
    EXPECT_FALSE(debugger.fileDialogResults->textureReplacementPath.empty());
    panel(0x31);
    EXPECT_TRUE(debugger.fileDialogResults->textureReplacementPath.empty());
    EXPECT_NE(panel(0x31).find("Replacement: sub/new.png"), std::string::npos);
}

TEST_F(Dumps, StoredShiftAndOperationChangeThroughTheCombos) {
    const fs::path pack = folder("pack", pack_test::manifest({{0x40, "a"}}), {"a.png"});
    ASSERT_TRUE(cache.loadReplacementDirectory({pack}));
    const std::string text = panel(0x40);
    EXPECT_NE(text.find("Replacement: a.png"), std::string::npos) << text;

    // Picks one entry of a combo. The press opens the popup over two frames, then the item is
    // pressed by index and label together and taken by one more frame.
    auto choose = [&](const char *combo, int n, const char *item) {
        press(idOf(combo));
        panel(0x40);
        panel(0x40);  // the list appears
        // A failed ASSERT returns only from this lambda, so the test body would carry on with the
        // next step.
        ASSERT_NE(topPopup(), nullptr) << combo;
        press(comboItem(n, item));
        panel(0x40);
    };
    choose("Shift", 1, "Half");
    choose("Operation", 2, "Stall");
    // Taken only after the last panel frame and held to the end of the test, because resolved
    // refers into the map.
    std::lock_guard lock(cache.textureMapMutex);
    // Index 0 is the only pack loaded here. at() throws when the hash has no entry, which fails
    // the test rather than creating an empty one.
    const DLR::ReplacementResolvedPath &resolved = cache.textureMap.replacementMap.resolvedPathMaps[0].at(0x40);
    EXPECT_EQ(resolved.declaredShift, ReplacementShift::Half);
    EXPECT_EQ(resolved.declaredOperation, DLR::ReplacementOperation::Stall);
}

TEST_F(Dumps, EntriesOfSeveralPacksShowTheLastPackAndCannotBeEdited) {
    const fs::path low = folder("low", pack_test::manifest({{0x50, "low"}}), {"low.png"});
    const fs::path high = folder("high", pack_test::manifest({{0x50, "high"}}), {"high.png"});
    // Both packs replace 0x50, and the one listed later wins, so the order of this list decides
    // that high.png is shown.
    ASSERT_TRUE(cache.loadReplacementDirectories({{low}, {high}}));
    const std::string text = panel(0x50);
    EXPECT_NE(text.find("Replacement: high.png"), std::string::npos) << text;
    EXPECT_NE(text.find("Properties can only be edited when loading a texture pack as a single directory."),
              std::string::npos);
}

// The tile's hash, 0x60, is the key under which the tests cache their texture. Its 8x4 sample size
// deliberately differs from the cached 32x16, so a dump made with the wrong size is noticed.
struct TileDumps : Dumps {
    DLR::DrawTile tile;
    DLR::DrawCall call;
    std::vector<uint8_t> tmem = std::vector<uint8_t>(4096);

    void SetUp() override {
        Dumps::SetUp();
        // 37 is odd, so each block of 256 bytes holds every value once, and i >> 8 shifts each
        // block by one. Byte 0 is 0, byte 1 is 37 and byte 256 is 1, so reading from a wrong
        // offset gives different data.
        for (size_t i = 0; i < tmem.size(); i++) tmem[i] = uint8_t(i * 37 + (i >> 8));
        tile.tileCopyId = 0x60;
        tile.tile.fmt = 2;  // 8-bit colour index through the RGBA16 palette
        tile.tile.siz = 1;
        // Counted in 64-bit words: 4 words are 32 bytes, one row of the 32 texels wide cached
        // texture at 8 bits a texel.
        tile.tile.line = 4;
        tile.sampleWidth = 8;
        tile.sampleHeight = 4;
        // Other bits are set beside the palette type, so that the dump has to mask them off:
        // 0x00F09000 must end up as 0x8000 in dumpTlut.
        call.otherMode.H = 0x00F08000 | 0x1000;
    }
    // One frame with the tile's dump buttons. As with the panel, one call asks for the file and
    // the next writes it.
    std::string buttons() { return frame([&] { debugger.dumpTileButtons(tile, call, *workload, cache); }); }
};

TEST_F(TileDumps, PngHasTheCachedTexturesSizeDecodedWithTheCapturedTile) {
    cacheTexture(0x60, 32, 16, tmem);
    const fs::path png = temp.path / "tile.png";
    answer(png);
    press(idOf("Dump PNG"));
    buttons();
    buttons();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, platform::FileDialogKind::Save);
    EXPECT_EQ(requests[0].filters[0].name, "PNG Files");
    EXPECT_EQ(requests[0].filters[0].extensions, "png");
    // The palette type is kept after the dump, while the emptied path marks the request as done.
    EXPECT_EQ(debugger.fileDialogResults->dumpTlut, 0x8000u);
    EXPECT_TRUE(debugger.fileDialogResults->pngDumpPath.empty());

    int width = 0, height = 0, channels = 0;
    // The 4 makes stb_image return four channels in any case, but channels still reports what the
    // file holds, so the check below proves that the PNG itself has alpha.
    stbi_uc *pixels = stbi_load(png.c_str(), &width, &height, &channels, 4);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(width, 32);
    EXPECT_EQ(height, 16);
    EXPECT_EQ(channels, 4);
    std::vector<uint32_t> expected;
    // The size comes from the cached texture and the format from the tile, not from the tile's
    // sample size.
    DLR::decodeTMEMTile(tmem.data(), tile.tile, 32, 16, 0x8000, expected);
    EXPECT_EQ(std::memcmp(pixels, expected.data(), expected.size() * 4), 0);
    stbi_image_free(pixels);
}

TEST_F(TileDumps, TmemDumpWritesTheStoredBytes) {
    // 1000 bytes are neither the whole 4096 nor the 512 that 32x16 texels of 8 bits take, so only
    // a dump of exactly the stored vector matches.
    std::vector<uint8_t> stored(tmem.begin(), tmem.begin() + 1000);
    cacheTexture(0x60, 32, 16, stored);
    const fs::path bin = temp.path / "tile.bin";
    answer(bin);
    press(idOf("Dump TMEM"));
    buttons();
    buttons();
    EXPECT_EQ(requests.at(0).filters.at(0).name, "BIN Files");
    EXPECT_EQ(readText(bin), std::string(stored.begin(), stored.end()));
    EXPECT_TRUE(debugger.fileDialogResults->tmemDumpPath.empty());
}

TEST_F(TileDumps, CancelledOrUncachedRequestsWriteNothing) {
    press(idOf("Dump PNG"));  // cancelled
    buttons();
    buttons();
    EXPECT_TRUE(debugger.fileDialogResults->pngDumpPath.empty());

    // Not in the cache: both requests are dropped.
    answer(temp.path / "a.png");
    press(idOf("Dump PNG"));
    buttons();
    buttons();
    answer(temp.path / "a.bin");
    press(idOf("Dump TMEM"));
    buttons();
    buttons();
    // A request for an uncached texture has to be cleared as well. If it stayed pending, it could
    // still be carried out once 0x60 is cached below.
    EXPECT_TRUE(debugger.fileDialogResults->pngDumpPath.empty());
    EXPECT_TRUE(debugger.fileDialogResults->tmemDumpPath.empty());
    EXPECT_FALSE(fs::exists(temp.path / "a.png"));
    EXPECT_FALSE(fs::exists(temp.path / "a.bin"));

    // A request for another tile waits for that tile.
    cacheTexture(0x60, 4, 4, tmem);
    answer(temp.path / "b.png");
    press(idOf("Dump PNG"));
    buttons();
    buttons();
    // Shows that the same steps do write a file when the texture is cached, which gives the
    // missing files above and below their meaning.
    ASSERT_TRUE(fs::exists(temp.path / "b.png"));
    // Set by hand, a pending path for 0x61 while the buttons are drawn for 0x60: no file may
    // appear.
    debugger.fileDialogResults->pngDumpPath = temp.path / "c.png";
    debugger.fileDialogResults->dumpTextureHash = 0x61;
    buttons();
    EXPECT_FALSE(fs::exists(temp.path / "c.png"));
}

TEST_F(Dumps, ShaderDumpsWriteTheGeneratedTexts) {
    DLR::DrawCall call;
    call.renderParams.flags = 0x1234;
    const DLR::RasterShaderText expected = DLR::RasterShader::generateShaderText(call.renderParams);
    struct Case {
        const char *button;
        // A reference into expected, which therefore has to outlive the cases.
        const std::string &text;
    } cases[] = {{"Dump Pixel Shader", expected.pixelShader}, {"Dump Vertex Shader", expected.vertexShader}};
    for (const Case &k : cases) {
        const fs::path path = temp.path / (std::string(k.button) + ".hlsl");
        answer(path);
        press(idOf(k.button));
        // This frame asks for the file. The text is written in the following one, which is why the
        // file is read inside that frame's body.
        frame([&] { debugger.dumpShaderButtons(call); });
        frame([&] {
            debugger.dumpShaderButtons(call);
            // Written by the time the buttons that take the answer return.
            EXPECT_EQ(readText(path), k.text) << k.button;
        });
        EXPECT_EQ(requests.back().filters.at(0).name, "HLSL");
        EXPECT_EQ(requests.back().filters.at(0).extensions, "hlsl");
    }
    // Without this difference, a button that wrote the other stage's text would pass the loop
    // above.
    EXPECT_NE(expected.pixelShader, expected.vertexShader);
    press(idOf("Dump Pixel Shader"));  // cancelled
    frame([&] { debugger.dumpShaderButtons(call); });
    // Two answered requests from the loop and the cancelled one.
    EXPECT_EQ(requests.size(), 3u);
}

}  // namespace
