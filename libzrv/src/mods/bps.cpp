/*
 * Rebuilds a file from a source and a BPS patch by running the patch's copy commands one after
 * another. Reader walks the patch and decodes its numbers, while apply_bps_patch keeps the growing
 * output and two offsets that carry over between commands. It returns 0 on success, 2 when the
 * source's size differs from the one the patch names, and 1 for a patch it can't follow.
 */
#include "zrv/mods/bps.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace zrv::mods {
namespace {

constexpr size_t kFooterSize = 12;

class Reader {
public:
    explicit Reader(std::span<const uint8_t> patch) : patch_(patch) {}

    size_t position = 0;

    // The format's variable-length number; empty when the patch ends first
    // or the value does not fit 64 bits.
    std::optional<uint64_t> number() {
        // Each byte gives seven bits, lowest first, and a set high bit marks the last byte. Adding
        // factor after each continued byte keeps longer forms from repeating shorter ones: 0xFF is
        // 127, and 0x00 0x80 is 128 rather than another 0.
        uint64_t value = 0;
        uint64_t factor = 1;
        for (int shift = 0; position < patch_.size(); shift += 7) {
            const uint8_t b = patch_[position++];
            if (shift > 63) return std::nullopt;
            uint64_t term = 0;
            if (__builtin_mul_overflow(uint64_t(b & 0x7F), factor, &term) ||
                __builtin_add_overflow(value, term, &value)) {
                return std::nullopt;
            }
            if (b & 0x80) return value;
            if (__builtin_mul_overflow(factor, uint64_t(128), &factor) ||
                __builtin_add_overflow(value, factor, &value)) {
                return std::nullopt;
            }
        }
        return std::nullopt;
    }

    // -(n >> 1) for odd n, n >> 1 for even.
    std::optional<int64_t> signed_number() {
        const std::optional<uint64_t> n = number();
        if (!n) return std::nullopt;
        // After the shift the value is at most 2^63 - 1, so neither the cast nor the negation can
        // overflow. 5 gives -2 and 4 gives 2.
        const int64_t magnitude = int64_t(*n >> 1);
        return (*n & 1) ? -magnitude : magnitude;
    }

    // Compares with what is left instead of adding count to position, since a huge count from the
    // patch could wrap the sum.
    bool has(uint64_t count) const { return count <= patch_.size() - std::min(position, patch_.size()); }

private:
    std::span<const uint8_t> patch_;
};

// offset + delta, when it stays within [0, limit].
bool move_offset(uint64_t& offset, int64_t delta, uint64_t limit) {
    int64_t moved = 0;
    if (__builtin_add_overflow(int64_t(offset), delta, &moved) || moved < 0 || uint64_t(moved) > limit) return false;
    offset = uint64_t(moved);
    return true;
}

}  // namespace

int apply_bps_patch(std::span<const uint8_t> source, std::span<const uint8_t> patch, std::vector<uint8_t>& result) {
    if (patch.size() < 4 || std::memcmp(patch.data(), "BPS1", 4) != 0) return 1;
    Reader in(patch);
    in.position = 4;
    const std::optional<uint64_t> source_size = in.number();
    const std::optional<uint64_t> result_size = in.number();
    const std::optional<uint64_t> metadata_size = in.number();
    if (!source_size || !result_size || !metadata_size || !in.has(*metadata_size)) return 1;
    in.position += size_t(*metadata_size);
    if (in.position >= patch.size()) return 1;
    if (*source_size != source.size()) return 2;
    if (patch.size() < kFooterSize) return 1;

    std::vector<uint8_t> out;
    // The declared size comes from the patch, so it is capped before memory is reserved for it.
    out.reserve(size_t(std::min(*result_size, kMaxBpsResultSize)));
    uint64_t source_offset = 0;
    uint64_t target_offset = 0;
    const size_t actions_end = patch.size() - kFooterSize;
    while (in.position < actions_end) {
        const std::optional<uint64_t> word = in.number();
        if (!word) return 1;
        // The low two bits choose the command and the rest is the length less one: 9 is a target
        // read of 3 bytes.
        const uint64_t length = (*word >> 2) + 1;
        // Checked before any command adds length to a size, so those sums can't wrap and the
        // output stays within the limit.
        if (length > kMaxBpsResultSize - std::min<uint64_t>(out.size(), kMaxBpsResultSize)) return 1;
        switch (*word & 3) {
        case 0:  // source read
            if (out.size() + length > source.size()) return 1;
            // Takes the source bytes at the output's own position: with 100 bytes written, a
            // length of 4 copies bytes 100 to 103.
            out.insert(out.end(), source.begin() + out.size(), source.begin() + out.size() + length);
            break;
        case 1:  // target read
            if (!in.has(length)) return 1;
            out.insert(out.end(), patch.begin() + in.position, patch.begin() + in.position + length);
            in.position += size_t(length);
            break;
        case 2: {  // source copy
            const std::optional<int64_t> delta = in.signed_number();
            // The delta counts from where the previous source copy ended. After one that ended at
            // 50, a delta of -10 and a length of 4 copy bytes 40 to 43 and leave the offset at 44.
            if (!delta || !move_offset(source_offset, *delta, source.size()) ||
                length > source.size() - source_offset) {
                return 1;
            }
            out.insert(out.end(), source.begin() + source_offset, source.begin() + source_offset + length);
            source_offset += length;
            break;
        }
        default: {  // target copy, which may repeat its own output
            const std::optional<int64_t> delta = in.signed_number();
            if (!delta || !move_offset(target_offset, *delta, out.size()) || target_offset >= out.size()) return 1;
            const size_t start = out.size();
            out.resize(start + size_t(length));
            // Goes byte by byte because the range read may run into bytes this loop has just
            // written. Starting at the last byte with a length of 4 repeats that byte four times.
            for (size_t i = 0; i < length; ++i) out[start + i] = out[target_offset++];
            break;
        }
        }
    }
    // The footer: CRC-32 of the source, of the result and of the patch
    // before its own. They are not compared: the ROM is known by its digest.
    if (!in.has(kFooterSize) || in.position + kFooterSize != patch.size()) return 1;
    // Assigned only here, so a patch that fails midway leaves the caller's result as it was.
    result = std::move(out);
    return 0;
}

}  // namespace zrv::mods
