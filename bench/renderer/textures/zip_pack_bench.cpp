// Loading every entry of a 64 MiB pack (half Zstandard, half deflate)
// through FileSystemZip, against the two libraries on the same streams in
// memory. The ratio of the two is the reader's own cost.
#include <benchmark/benchmark.h>

#include <random>

#include "dlr/textures/file_system_zip.h"
#include "temp_folder.h"

namespace {
using namespace zip_test;

// Measures what reading an archive through FileSystemZip costs beyond the decompression itself. A
// Pack, built on first use, generates the entries, keeps their compressed streams in memory and
// writes the same entries to an archive in a temporary folder. Both benchmarks go through the
// entries in the same order, reuse one output buffer and report the same number of decompressed
// bytes, so their throughputs can be compared directly.
constexpr size_t EntrySize = 1 << 20;
constexpr int EntryCount = 64;

// Index i means the same entry in names, streams and methods. The folder is declared before files,
// so it is destroyed after the file system that reads from it.
struct Pack {
    TempFolder folder;
    std::unique_ptr<DLR::FileSystem> files;
    std::vector<std::string> names;
    std::vector<std::vector<uint8_t>> streams;  // compressed, in entry order
    std::vector<uint16_t> methods;

    Pack() {
        std::mt19937 random(7);
        ZipWriter writer;
        for (int i = 0; i < EntryCount; i++) {
            ZipEntry e;
            e.name = "textures/" + std::to_string(i) + ".dds";
            // ZIP method numbers: 93 is Zstandard and 8 is deflate.
            e.method = i % 2 == 0 ? 93 : 8;
            // Texture-like data: runs of a few values.
            e.data.resize(EntrySize);
            for (size_t at = 0; at < EntrySize;) {
                const uint8_t value = uint8_t(random() % 16);
                const size_t run = 1 + random() % 24;
                for (size_t k = 0; k < run && at < EntrySize; k++) e.data[at++] = value;
            }
            // Everything needed from the entry is taken before the std::move below gives it away.
            streams.push_back(compress(e));
            methods.push_back(e.method);
            names.push_back(e.name);
            writer.add(std::move(e));
        }
        const auto path = folder.path / "pack.dlz";
        writeFile(path, writer.build().bytes);
        files = DLR::FileSystemZip::create(path, "");
    }
};

Pack &pack() {
    static Pack p;
    return p;
}

void BM_PackLoadsEveryEntry(benchmark::State &state) {
    Pack &p = pack();
    std::vector<uint8_t> out(EntrySize);
    for (auto _ : state) {
        for (const std::string &name : p.names) {
            if (!p.files->load(name, out.data(), out.size())) state.SkipWithError("load failed");
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * EntryCount * int64_t(EntrySize));
}
BENCHMARK(BM_PackLoadsEveryEntry)->Unit(benchmark::kMillisecond);

void BM_LibrariesDecompressTheSameStreams(benchmark::State &state) {
    Pack &p = pack();
    std::vector<uint8_t> out(EntrySize);
    for (auto _ : state) {
        for (size_t i = 0; i < p.streams.size(); i++) {
            const std::vector<uint8_t> &s = p.streams[i];
            if (p.methods[i] == 93) {
                ZSTD_decompress(out.data(), out.size(), s.data(), s.size());
            } else {
                z_stream z{};
                // Negative window bits select raw deflate, since ZIP entries carry no zlib header
                // or trailer.
                inflateInit2(&z, -MAX_WBITS);
                z.next_in = const_cast<uint8_t *>(s.data());
                z.avail_in = uInt(s.size());
                z.next_out = out.data();
                z.avail_out = uInt(out.size());
                // The output buffer holds a whole entry, so a single Z_FINISH call is enough.
                inflate(&z, Z_FINISH);
                inflateEnd(&z);
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * EntryCount * int64_t(EntrySize));
}
BENCHMARK(BM_LibrariesDecompressTheSameStreams)->Unit(benchmark::kMillisecond);

}  // namespace
