// Texture packs in the texture cache on the recording GPU interface: pack
// loading and its failures, matching through the upload thread, low-mip
// stand-ins and streams, the pool's counts, the stream threads' order,
// editing and saving a folder pack, and loads and clears racing uploads.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "dlr/textures/file_system_zip.h"
#include "dlr/textures/tmem_hashing.h"
#include "pack_fixture.h"
#include "recording_cache.h"

namespace {
using namespace DLR;
using cache_test::RecordingCache;
using pack_test::Entry;

// Reads the bytes as they are, with no newline translation, so that two manifests can be compared
// exactly. A file that can't be opened gives an empty string.
std::string readText(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A file system whose first read waits until the test lets it go.
struct GatedFileSystem : FileSystem {
    // Guards the fields below, which a stream thread changes inside getSize() while the test's
    // thread waits on them. A test reads order without it once the stream threads are idle.
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false, entered = false;
    std::vector<std::string> order;

    FileSystemIterator begin() override { return {}; }
    FileSystemIterator end() override { return {}; }
    bool load(const std::string &, uint8_t *, uint64_t) override { return false; }
    bool exists(const std::string &) override { return false; }
    std::string makeCanonical(const std::string &path) override { return path; }
    // The gate itself. A call notes its path and announces itself, then sleeps until release();
    // the wait gives up the mutex meanwhile, which lets waitEntered() and release() take it. open
    // is never set back, so calls after release() pass straight through.
    uint64_t getSize(const std::string &path) override {
        std::unique_lock lock(mutex);
        order.push_back(path);
        entered = true;
        changed.notify_all();
        changed.wait(lock, [&] { return open; });
        return path == "missing" ? 0 : 16;
    }
    void waitEntered() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return entered; });
    }
    void release() {
        {
            // Set under the mutex: otherwise the change could fall between a waiter's test of open
            // and its sleep, and the wake-up would be lost.
            std::lock_guard lock(mutex);
            open = true;
        }
        changed.notify_all();
    }
};

class Packs : public ::testing::Test {
protected:
    RecordingCache c;
    zip_test::TempFolder temp;
    // Hashes for settle(), counted up so that each call uploads a new texture. The start lies
    // above the small hashes the tests pick.
    uint64_t nextDummy = 0xD000;

    // Writes a pack folder below temp and returns its root. An empty manifest text leaves dlr.json
    // out altogether, which is how the saving test gets a pack without a database.
    std::filesystem::path folder(const std::string &name, const std::string &manifestText,
                                 const std::vector<std::pair<std::string, std::vector<uint8_t>>> &files = {}) {
        const std::filesystem::path root = temp.path / name;
        std::filesystem::create_directories(root);
        if (!manifestText.empty()) zip_test::writeFile(root / "dlr.json", zip_test::bytesOf(manifestText));
        for (const auto &[file, bytes] : files) zip_test::writeFile(root / file, bytes);
        return root;
    }
    // A known-hash texture of the given size, published.
    void upload(uint64_t hash, uint32_t width, uint32_t height) {
        // No texture memory is passed and the last argument turns decoding off, so the texture is
        // known by hash and size alone. The size still matters, as lookups measure a replacement's
        // scale against it.
        c.cache->queueTMEMUpload(hash, 0, nullptr, 0, width, height, 0, LoadTile(), false);
        c.cache->waitForUploads();
    }
    // Every check queued so far has been through a batch.
    void settle() { upload(nextDummy++, 1, 1); }

    // scale is the shown size over the game's own: a 16 x 8 image for an 8 x 4 texture gives 2 and
    // 2. dimensions holds the size of what is shown.
    struct Lookup {
        bool found = false, replaced = false;
        float2 scale;
        float3 dimensions;
    };
    Lookup look(uint64_t hash) {
        Lookup l;
        uint32_t index = 0;
        bool mipmaps = false, half = false;
        l.found = c.cache->useTexture(hash, 0, index, l.scale, l.dimensions, l.replaced, mipmaps, half);
        return l;
    }
    // Polls until the predicate holds (streams arrive on their own).
    template <typename F>
    bool eventually(F predicate) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            if (predicate()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // Matches a hash on the test's own thread instead of the upload thread. The mutex is held
    // because both work on the same map. An empty list means that no pack has the hash.
    std::vector<ReplacementResolvedPath> check(uint64_t hash) {
        std::vector<ReplacementResolvedPath> checks;
        std::lock_guard lock(c.cache->textureMapMutex);
        c.cache->checkReplacement(hash, 4, 4, 0, LoadTile(), {}, false, checks, 0);
        return checks;
    }
    ReplacementMap &replacements() { return c.cache->textureMap.replacementMap; }
};

TEST_F(Packs, LoadRequestsAndTheirFailures) {
    EXPECT_TRUE(c.cache->loadReplacementDirectories({}));
    EXPECT_EQ(replacements().activePackCount, 0u);

    const auto first = folder("first", pack_test::manifest({{0x11, "a"}}), {{"a.png", pack_test::png(2, 2)}});
    testing::internal::CaptureStderr();
    // One path that can't be opened fails the whole request. The list is stored as it was asked
    // for, but no pack takes effect: 0x11 stays unmatched although first is a good folder.
    EXPECT_FALSE(c.cache->loadReplacementDirectories({{first}, {temp.path / "missing"}}));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Failed to identify what type of filesystem the path is.\n");
    EXPECT_EQ(replacements().replacementDirectories,
              (std::vector<ReplacementDirectory>{{first}, {temp.path / "missing"}}));
    EXPECT_TRUE(replacements().hashVersions.empty());
    EXPECT_FALSE(replacements().singleDirectoryLoaded);
    EXPECT_TRUE(check(0x11).empty());

    // A manifest that is no JSON leaves its pack without entries; both packs
    // hold 0x22 and the later one wins.
    const auto broken = folder("broken", "{\"configuration\": {} // no comments");
    const auto low = folder("low", pack_test::manifest({{0x22, "a"}}), {{"a.png", pack_test::png(2, 2)}});
    const auto high = folder("high", pack_test::manifest({{0x22, "b"}}), {{"b.png", pack_test::png(2, 2)}});
    testing::internal::CaptureStderr();
    EXPECT_TRUE(c.cache->loadReplacementDirectories({{broken}, {low}, {high}}));
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed.rfind("JSON parsing error: [json.exception.parse_error", 0), 0u) << printed;
    // The broken pack keeps its place with version 0, so low and high stay at indices 1 and 2.
    // hashVersions lists a version shared by two packs once and leaves the 0 out.
    EXPECT_EQ(replacements().fileSystemHashVersions, (std::vector<uint32_t>{0, 5, 5}));
    EXPECT_EQ(replacements().hashVersions, (std::vector<uint32_t>{5}));
    const auto found = check(0x22);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].fileSystemIndex, 2u);
    EXPECT_EQ(found[0].relativePath, "b.png");
    EXPECT_FALSE(replacements().singleDirectoryLoaded);

    // One folder alone may be edited; a zip alone may not.
    EXPECT_TRUE(c.cache->loadReplacementDirectory({high}));
    EXPECT_TRUE(replacements().singleDirectoryLoaded);
    zip_test::ZipWriter zip;
    zip.add("dlr.json", pack_test::manifest({}));
    zip_test::writeFile(temp.path / "pack.dlz", zip.build().bytes);
    EXPECT_TRUE(c.cache->loadReplacementDirectory({temp.path / "pack.dlz"}));
    EXPECT_FALSE(replacements().singleDirectoryLoaded);
    zip_test::writeFile(temp.path / "junk.dlz", zip_test::bytesOf("no zip"));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(c.cache->loadReplacementDirectory({temp.path / "junk.dlz"}));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Failed to load file system as a pack for replacements.\n");
}

// A pack of hash version 6 gives no entries but keeps its low-mip cache; a
// pack of version 3 sees decoded textures hashed again in its version.
TEST_F(Packs, HashVersionsOfThePacks) {
    const auto newer = folder("newer", pack_test::manifest({{0x33, "a"}}, 6), {{"a.png", pack_test::png(2, 2)}});
    testing::internal::CaptureStderr();
    EXPECT_TRUE(c.cache->loadReplacementDirectory({newer}));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(check(0x33).empty());
    EXPECT_TRUE(replacements().hashVersions.empty());

    std::vector<uint8_t> tmem(4096);
    std::mt19937 random(5);
    for (uint8_t &b : tmem) b = uint8_t(random());
    // A 4-bit palette texture, whose key differs between the two versions.
    LoadTile tile;
    tile.fmt = 2;
    tile.siz = 0;
    tile.line = 1;
    tile.palette = 3;
    const uint32_t tlut = 0x8000;
    const uint64_t v3 = hashTMEM(tmem.data(), tile, 8, 8, tlut, 3), v5 = hashTMEM(tmem.data(), tile, 8, 8, tlut, 5);
    // With equal keys the version 5 hash would match old's entry directly, and the test would
    // prove nothing about hashing again.
    ASSERT_NE(v3, v5);
    const auto old = folder("old", pack_test::manifest({{v3, "a"}}, 3), {{"a.png", pack_test::png(2, 2)}});
    const auto current = folder("current", pack_test::manifest({{0x44, "b"}}), {{"b.png", pack_test::png(2, 2)}});
    ASSERT_TRUE(c.cache->loadReplacementDirectories({{old}, {current}}));
    std::vector<ReplacementResolvedPath> checks;
    // check() passes no texture memory, so the calls are made here under the lock. The one marked
    // as decoded hashes the bytes again as version 3 and finds old's entry; the one marked as not
    // decoded adds nothing, which leaves one path in the shared list.
    std::lock_guard lock(c.cache->textureMapMutex);
    c.cache->checkReplacement(v5, 8, 8, tlut, tile, tmem, true, checks, 0);
    c.cache->checkReplacement(v5, 8, 8, tlut, tile, tmem, false, checks, 0);
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0].fileSystemIndex, 0u);
}

// The replacement of a folder pack and of a zip pack reaches useTexture with
// its scale and size; with replacements off, or after a clear, the game's
// own texture is reported. An entry of hash 0 matches nothing once cleared.
TEST_F(Packs, ReplacementsReachTheLookups) {
    const auto pack = folder("pack", pack_test::manifest({{0x55, "big"}, {0, "zero"}}),
                             {{"big.png", pack_test::png(16, 8)}, {"zero.png", pack_test::png(2, 2)}});
    // The texture is there before the pack, so it has to be checked again after the load. That
    // check runs on the upload thread, hence the settle() before the lookup.
    upload(0x55, 8, 4);
    ASSERT_TRUE(c.cache->loadReplacementDirectory({pack}));
    settle();
    Lookup l = look(0x55);
    ASSERT_TRUE(l.replaced);
    EXPECT_EQ(l.scale.x, 2.0f);
    EXPECT_EQ(l.scale.y, 2.0f);
    EXPECT_EQ(l.dimensions.x, 16.0f);
    EXPECT_EQ(l.dimensions.y, 8.0f);
    // The switch works at lookup time: the replacement stays loaded, as hasReplacement() shows
    // below.
    c.cache->textureMap.replacementsEnabled = false;
    l = look(0x55);
    EXPECT_FALSE(l.replaced);
    EXPECT_EQ(l.dimensions.x, 8.0f);
    c.cache->textureMap.replacementsEnabled = true;
    EXPECT_TRUE(c.cache->hasReplacement(0x55));

    c.cache->clearReplacements();
    EXPECT_FALSE(look(0x55).replaced);
    EXPECT_FALSE(c.cache->hasReplacement(0x55));
    upload(0x66, 4, 4);
    settle();
    EXPECT_FALSE(look(0x66).replaced);

    // The same through a zip with a Zstandard entry, uploaded after loading.
    zip_test::ZipWriter zip;
    zip.add("dlr.json", pack_test::manifest({{0x77, "img"}}));
    zip_test::ZipEntry image;
    image.name = "img.png";
    image.data = pack_test::png(32, 32);
    image.method = 93;
    zip.add(image);
    zip_test::writeFile(temp.path / "pack.dlz", zip.build().bytes);
    ASSERT_TRUE(c.cache->loadReplacementDirectory({temp.path / "pack.dlz"}));
    // No settle() is needed this way round: the pack is already there, and the replacement is in
    // place when upload() returns.
    upload(0x77, 16, 16);
    l = look(0x77);
    ASSERT_TRUE(l.replaced);
    EXPECT_EQ(l.scale.x, 2.0f);
    EXPECT_EQ(l.dimensions.y, 32.0f);
}

// One low-mip record for a streamed image: the low-mip texture is shown
// until the stream result arrives, then the full image.
TEST_F(Packs, StreamedEntriesShowTheirLowMipTextureFirst) {
    const std::vector<uint8_t> lowMip = pack_test::lowMipCache("s.png");
    const auto pack = folder("pack", pack_test::manifest({{0x88, "s", "stream"}}),
                             {{"s.png", pack_test::png(64, 64)}, {"dlr-low-mip-cache.bin", lowMip}});
    ASSERT_TRUE(c.cache->loadReplacementDirectory({pack}));
    uint64_t used = 0, cached = 0, limit = 0;
    c.cache->getReplacementPoolStats(used, cached, limit);
    // The low-mip texture counts as used and cached right after the load, before a game texture
    // refers to it: 4 x 4 texels of 4 bytes are 64.
    EXPECT_EQ(used, 64u);
    EXPECT_EQ(cached, 64u);

    // The only stream thread is kept busy until the low-mip texture shows.
    auto gate = std::make_shared<GatedFileSystem>();
    {
        StreamRequest busy;
        busy.relativePath = "busy";
        busy.fileSystem = gate;
        std::lock_guard lock(c.cache->streamMutex);
        c.cache->streamRequestStack.push_back(busy);
    }
    c.cache->streamRequestStackChanged.notify_all();
    // Requests are served newest first, so the thread has to be inside busy before the upload
    // queues the real stream. Otherwise it could take that one first and show the full image too
    // early.
    gate->waitEntered();
    upload(0x88, 32, 32);
    const Lookup first = look(0x88);
    // Expectations rather than assertions up to release(): a failed ASSERT returns from the test
    // and would leave the stream thread waiting at the gate.
    EXPECT_TRUE(first.replaced);
    EXPECT_EQ(first.dimensions.x, 4.0f);
    EXPECT_EQ(first.scale.x, 0.125f);
    gate->release();
    EXPECT_TRUE(eventually([&] { return look(0x88).dimensions.x == 64.0f; }));
    EXPECT_EQ(look(0x88).scale.x, 2.0f);
}

TEST_F(Packs, PoolCountsAndEviction) {
    ReplacementMap map;
    std::vector<std::unique_ptr<Texture>> released, evicted;
    auto make = [](uint64_t size) {
        auto t = std::make_unique<Texture>();
        t->memorySize = size;
        return t;
    };
    // One set of paths for each file system, here for index 0. evict() takes a path out of its set
    // along with the texture.
    map.streamedPathSets.resize(1);
    map.streamedPathSets[0] = {"a", "b", "p"};
    Texture *a = map.addLoadedTexture(make(100), 0, "a", true, released);
    Texture *b = map.addLoadedTexture(make(10), 0, "b", true, released);
    Texture *p = map.addLoadedTexture(make(1000), 0, "p", false, released);
    // A path that is already loaded keeps its first texture: the call returns a and moves the new
    // one of 5 bytes to released, so a caller has to go on with the returned pointer.
    EXPECT_EQ(map.addLoadedTexture(make(5), 0, "a", true, released), a);
    EXPECT_EQ(released.size(), 1u);
    // 100 + 10 = 110: neither the rejected duplicate nor p, added as not evictable, counts.
    EXPECT_EQ(map.cachedPoolSize, 110u);
    EXPECT_EQ(map.getFromRelativePath(0, "p"), p);
    EXPECT_EQ(map.getFromRelativePath(1, "p"), nullptr);

    // Two users: counted once, idle again only when both have gone.
    map.addReference(a);
    map.addReference(a);
    map.removeReference(a);
    EXPECT_EQ(map.usedPoolSize, 100u);
    // A texture that is not evictable is not counted.
    map.addReference(p);
    map.removeReference(p);
    map.removeReference(p);
    EXPECT_EQ(map.usedPoolSize, 100u);

    // With no room at all, idle evictable textures must go. a still has one user and p is not
    // evictable, which leaves b. evicted owns b from here on, so the old pointer can still be
    // compared.
    map.maxPoolSize = 0;
    map.evict(evicted);
    ASSERT_EQ(evicted.size(), 1u);
    EXPECT_EQ(evicted[0].get(), b);
    EXPECT_EQ(map.streamedPathSets[0], (ReplacementPathSet{"a", "p"}));
    map.removeReference(a);
    EXPECT_EQ(map.usedPoolSize, 0u);
    map.evict(evicted);
    EXPECT_EQ(evicted.size(), 2u);
    EXPECT_EQ(map.cachedPoolSize, 0u);
    EXPECT_EQ(map.getFromRelativePath(0, "p"), p);
    map.clear(evicted);
    EXPECT_EQ(evicted.size(), 3u);
    EXPECT_EQ(map.getFromRelativePath(0, "p"), nullptr);
}

TEST_F(Packs, StreamThreadsServeTheNewestRequestFirst) {
    auto fileSystem = std::make_shared<GatedFileSystem>();
    auto request = [&](const std::string &path) {
        StreamRequest r;
        r.relativePath = path;
        r.fileSystem = fileSystem;
        return r;
    };
    auto queue = [&](const std::string &path) {
        {
            std::lock_guard lock(c.cache->streamMutex);
            c.cache->streamRequestStack.push_back(request(path));
        }
        c.cache->streamRequestStackChanged.notify_all();
    };
    c.cache->resetStreamStatistics();
    // busy occupies the one stream thread while three requests pile up. After release() they are
    // taken from the top of the stack, so the last one queued comes right behind busy.
    queue("busy");
    fileSystem->waitEntered();
    queue("first");
    queue("second");
    queue("third");
    fileSystem->release();
    c.cache->waitForAllStreamThreads(false);
    EXPECT_EQ(fileSystem->order, (std::vector<std::string>{"busy", "third", "second", "first"}));

    // A missing file adds one sample and posts nothing.
    c.cache->resetStreamStatistics();
    // A sample added by hand; with the one for the missing file the count becomes 2. The gate is
    // still open, so that request runs straight through.
    c.cache->addStreamLoadTime(0);
    queue("missing");
    c.cache->waitForAllStreamThreads(false);
    std::lock_guard lock(c.cache->streamPerformanceMutex);
    EXPECT_EQ(c.cache->streamLoadCount, 2u);
    std::lock_guard upload(c.cache->uploadMutex);
    EXPECT_TRUE(c.cache->streamResultQueue.empty());
}

TEST_F(Packs, SavingKeepsTheOldManifest) {
    const auto pack = folder("pack", "", {{"x.png", pack_test::png(2, 2)}});
    EXPECT_FALSE(c.cache->saveReplacementDatabase());
    ASSERT_TRUE(c.cache->loadReplacementDirectory({pack}));
    // The folder had no manifest, so this save creates one and has nothing to keep as
    // dlr.json.old. No dlr.json.new may be left behind either.
    ASSERT_TRUE(c.cache->saveReplacementDatabase());
    const std::string first = readText(pack / "dlr.json");
    EXPECT_NE(first.find("\"configurationVersion\": 3"), std::string::npos) << first;
    EXPECT_FALSE(std::filesystem::exists(pack / "dlr.json.old"));
    EXPECT_FALSE(std::filesystem::exists(pack / "dlr.json.new"));

    upload(0x99, 1, 1);
    // The path names the file with its extension, relative to the pack folder. The next save keeps
    // the first manifest byte for byte as dlr.json.old and writes the hash as 16 hex digits.
    ASSERT_TRUE(c.cache->addReplacement(0x99, "x.png", ReplacementShift::None));
    ASSERT_TRUE(c.cache->saveReplacementDatabase());
    EXPECT_EQ(readText(pack / "dlr.json.old"), first);
    EXPECT_NE(readText(pack / "dlr.json").find("0000000000000099"), std::string::npos);
    settle();
    EXPECT_TRUE(look(0x99).replaced);
    EXPECT_FALSE(c.cache->addReplacement(0x9A, "absent.png", ReplacementShift::None));
}

TEST_F(Packs, PruningKeepsExplicitPathsAndDropsUnfoundAutomaticOnes) {
    // 0x1 names a file that is not there; 0x2 and 0x3 are looked for by their hash text, and 0x3
    // alone has such a file. Pruning drops just 0x2 and keeps the order of the others.
    const std::string text = pack_test::manifest({{0x1, "gone"}, {0x2, ""}, {0x3, ""}});
    const auto pack = folder("pack", text, {{"0000000000000003.png", pack_test::png(2, 2)}});
    ASSERT_TRUE(c.cache->loadReplacementDirectory({pack}));
    c.cache->removeUnusedEntriesFromDatabase();
    std::lock_guard lock(c.cache->textureMapMutex);
    const auto &entries = replacements().directoryDatabase.textures;
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].path, "gone");
    EXPECT_EQ(entries[1].hashes.dlr, "0000000000000003");
}

// Loads and clears race uploads, streams, lookups, frames and evictions;
// after the last clear nothing is replaced.
TEST_F(Packs, LoadsAndClearsRaceTheUploadsAndStreams) {
    std::vector<Entry> entries;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    // h % 3 picks the operation: 3 streams, 1 stalls, 2 preloads, which makes eight entries of
    // each kind.
    const char *operations[] = {"stream", "stall", "preload"};
    for (uint64_t h = 1; h <= 24; h++) {
        entries.push_back({h, "t" + std::to_string(h), operations[h % 3]});
        files.push_back({"t" + std::to_string(h) + ".png", pack_test::png(4, 4)});
    }
    const auto a = folder("a", pack_test::manifest(entries), files);
    const auto b = folder("b", pack_test::manifest(entries, 5, "stream"), files);
    // 256 bytes are room for at most four images of 4 x 4 x 4 = 64 bytes, half the streamed ones
    // of a pack, so the pool comes under pressure.
    c.cache->setReplacementPoolMaxSize(256);
    std::atomic<bool> done{false};
    // Stands in for the game: each pass uploads one hash, looks up all 24 and uploads again what
    // the cache evicted, so that lookups keep finding textures.
    std::thread frames([&] {
        uint64_t frame = 1, hash = 1;
        std::vector<uint64_t> evicted;
        while (!done) {
            c.cache->queueTMEMUpload(hash, frame, nullptr, 0, 2, 2, 0, LoadTile(), false);
            hash = hash % 24 + 1;
            c.cache->incrementLock();
            uint32_t index = 0;
            for (uint64_t h = 1; h <= 24; h++) c.cache->useTexture(h, frame, index);
            c.cache->decrementLock();
            if (c.cache->evict(frame, evicted)) {
                for (uint64_t h : evicted) c.cache->queueTMEMUpload(h, frame, nullptr, 0, 2, 2, 0, LoadTile(), false);
            }
            frame += 3;
        }
    });
    // Rounds 2, 5, 8 and so on clear; of the rest, odd ones load a and b, even ones b alone.
    // Nothing waits between rounds, so a request can meet checks and streams of the one before.
    for (int round = 0; round < 20; round++) {
        if (round % 3 == 2) {
            c.cache->clearReplacements();
        } else {
            EXPECT_TRUE(c.cache->loadReplacementDirectories(round % 2 ? std::vector<ReplacementDirectory>{{a}, {b}}
                                                                      : std::vector<ReplacementDirectory>{{b}}));
        }
    }
    // Still races the frames thread, which is joined next because it holds references to the
    // locals here. The remaining uploads and checks are then let through, so that a late result of
    // a dropped pack would show in the lookups.
    c.cache->clearReplacements();
    done = true;
    frames.join();
    c.cache->waitForUploads();
    settle();
    for (uint64_t h = 1; h <= 24; h++) EXPECT_FALSE(look(h).replaced) << h;
}

}  // namespace
