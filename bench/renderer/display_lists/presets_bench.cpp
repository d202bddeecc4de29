// Matching 10,000 draw calls of 500 distinct keys against 200 enabled
// draw-call presets with warm caches, against XXH3-64 of each call's
// 84-byte key alone.
#include <benchmark/benchmark.h>

#include <cstring>

#include <xxhash.h>

#include "dlr/display_lists/draw_call_preset.h"

namespace {

// Both benchmarks go through the same 500 keys 20 times per iteration, in the same order. The
// baseline only hashes packed key bytes, while the other looks each key up in a preset library
// that was filled and queried once beforehand. Each reports 10,000 items per iteration.
constexpr uint32_t CallCount = 10000, KeyCount = 500, PresetCount = 200;

// The keys are distinct because combineL carries i in its low bits; the other fields repeat in
// short cycles. Key 8 gets combineH 0x11111111, otherModeL 0x32 and geometryMode 3.
std::vector<DLR::DrawCallKey> keys() {
    std::vector<DLR::DrawCallKey> list(KeyCount);
    for (uint32_t i = 0; i < KeyCount; i++) {
        list[i].tmemHashes[0] = 0x9E3779B97F4A7C15ull * (i + 1);
        list[i].combineL = 0xFC000000u | i;
        list[i].combineH = 0x11111111u * (i % 7);
        list[i].otherModeL = 0x30 + (i % 3);
        list[i].otherModeH = 0x00100000;
        list[i].geometryMode = i % 5;
    }
    return list;
}

// The baseline: the hash of each call's key bytes.
void BM_KeyHashAlone(benchmark::State &s) {
    const std::vector<DLR::DrawCallKey> list = keys();
    // Packs just the hashed bytes of each key back to back, so the timed loop touches no other
    // part of a DrawCallKey.
    std::vector<uint8_t> bytes(KeyCount * DLR::DrawCallKey::HashedBytes);
    for (uint32_t i = 0; i < KeyCount; i++) {
        std::memcpy(&bytes[i * DLR::DrawCallKey::HashedBytes], &list[i], DLR::DrawCallKey::HashedBytes);
    }
    for (auto _ : s) {
        uint64_t sum = 0;
        for (uint32_t c = 0; c < CallCount; c++) {
            sum += XXH3_64bits(&bytes[(c % KeyCount) * DLR::DrawCallKey::HashedBytes], DLR::DrawCallKey::HashedBytes);
        }
        benchmark::DoNotOptimize(sum);
    }
    s.SetItemsProcessed(int64_t(s.iterations()) * CallCount);
}
BENCHMARK(BM_KeyHashAlone);

void BM_MatchWarmCaches(benchmark::State &s) {
    const std::vector<DLR::DrawCallKey> list = keys();
    DLR::PresetMaterialLibrary materials;
    for (int m = 0; m < 10; m++) {
        // Indexing creates a default entry; the names m0 to m9 are those the presets refer to
        // below.
        materials.presetMap["m" + std::to_string(m)];
    }
    DLR::PresetDrawCallLibrary library;
    for (uint32_t p = 0; p < PresetCount; p++) {
        DLR::PresetDrawCall &preset = library.presetMap["p" + std::to_string(p)];
        // Preset p takes key 2p, up to key 398 for preset 199. The odd keys and those from 400 up
        // belong to no preset, so 300 of the 500 lookups use a key that no preset was built from.
        preset.key = list[p * 2];
        preset.mask.attribute = DLR::DrawCallMask::Texture | DLR::DrawCallMask::OtherMode;
        preset.mask.otherModeL = 0xFFFFFFFF;
        preset.materialPresetName = "m" + std::to_string(p % 10);
    }
    // Looks up every key once before the timing starts; the timed loop asks for these same keys
    // only.
    for (const DLR::DrawCallKey &key : list) {
        library.findMaterialIndex(key, materials);
    }
    for (auto _ : s) {
        size_t matched = 0;
        for (uint32_t c = 0; c < CallCount; c++) {
            matched += library.findMaterialIndex(list[c % KeyCount], materials).size();
        }
        benchmark::DoNotOptimize(matched);
    }
    s.SetItemsProcessed(int64_t(s.iterations()) * CallCount);
}
BENCHMARK(BM_MatchWarmCaches);

}  // namespace
