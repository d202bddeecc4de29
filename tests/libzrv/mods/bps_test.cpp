// The BPS patcher over patches built by the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "bps_writer.h"
#include "zrv/mods/bps.h"

namespace zrv::mods {
namespace {

using Bytes = std::vector<uint8_t>;

using test::put_number;
// Puts the sign in the lowest bit and the magnitude above it: 6 becomes 12, -4 becomes 9.
uint64_t signed_delta(int64_t delta) { return delta < 0 ? (uint64_t(-delta) << 1) | 1 : uint64_t(delta) << 1; }

// Builds a patch step by step. The bytes member holds the header and then the actions in call
// order, without a footer; done() adds that to a copy, so a case that reads bytes directly gets a
// patch with no footer.
struct Patch {
    Bytes bytes;
    Patch(uint64_t source_size, uint64_t result_size, const std::string& metadata = "") {
        const std::string_view magic = "BPS1";
        bytes.assign(magic.begin(), magic.end());
        put_number(bytes, source_size);
        put_number(bytes, result_size);
        put_number(bytes, metadata.size());
        bytes.insert(bytes.end(), metadata.begin(), metadata.end());
    }
    Patch& source_read(uint64_t length) { return action(0, length); }
    Patch& target_read(const Bytes& data) {
        action(1, data.size());
        bytes.insert(bytes.end(), data.begin(), data.end());
        return *this;
    }
    // The delta moves a source offset that carries over from one source copy to the next; it does
    // not count from the output position.
    Patch& source_copy(uint64_t length, int64_t delta) {
        action(2, length);
        put_number(bytes, signed_delta(delta));
        return *this;
    }
    Patch& target_copy(uint64_t length, int64_t delta) {
        action(3, length);
        put_number(bytes, signed_delta(delta));
        return *this;
    }
    // The low two bits name the action and the rest hold length - 1, so a source read of 8 bytes
    // is written as 28. A length of 0 has no encoding: the subtraction would wrap around.
    Patch& action(uint64_t kind, uint64_t length) {
        put_number(bytes, ((length - 1) << 2) | kind);
        return *this;
    }
    // The footer of a patch from `source` to `result`, then extra bytes.
    Bytes done(const Bytes& result = {}, size_t extra = 0) const;
};

const Bytes kSource{1, 2, 3, 4, 5, 6, 7, 8};

// Defined after kSource because the footer covers it. Extra bytes go behind the footer, so the
// last 12 bytes of the patch are then no longer the footer.
Bytes Patch::done(const Bytes& result, size_t extra) const {
    Bytes out = bytes;
    test::put_footer(out, kSource, result);
    out.insert(out.end(), extra, 0xEE);
    return out;
}

TEST(BpsPatch, AppliesEachAction) {
    struct Case {
        const char* name;
        Bytes patch;
        Bytes expected;
    };
    // After 9, 8 from the patch, source offset 6 gives 7, 8 and leaves the offset at 8; moving
    // back 4 reaches the 5.
    const Bytes copies{9, 8, 7, 8, 5};
    const Bytes repeat{0xAB, 0xCD, 0xCD, 0xCD, 0xCD, 0xCD};
    const Case cases[] = {
        {"whole source", Patch(8, 8, "meta").source_read(8).done(kSource), kSource},
        {"target read and copies", Patch(8, 9).target_read({9, 8}).source_copy(2, 6).source_copy(1, -4).done(copies),
         copies},
        // A copy overlapping its own output repeats the last byte.
        {"repeat", Patch(8, 1).target_read({0xAB, 0xCD}).target_copy(4, 1).done(repeat), repeat},
        {"more than declared", Patch(8, 1).source_read(3).done({1, 2, 3}), {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The stale 42 shows that success replaces the old contents instead of adding to them.
        Bytes result{42};
        ASSERT_EQ(apply_bps_patch(kSource, c.patch, result), 0);
        EXPECT_EQ(result, c.expected);
    }
}

TEST(BpsPatch, RejectsBadPatches) {
    // One byte is output first so that the copy has a valid place to start and only its length is
    // wrong. The 12 zero bytes appended below take the footer's place.
    Bytes huge_copy = Patch(8, 1).target_read({1}).bytes;
    put_number(huge_copy, ((uint64_t(1) << 40) << 2) | 3);  // a target copy far past any cartridge
    put_number(huge_copy, 0);
    huge_copy.insert(huge_copy.end(), 12, 0);
    Bytes overflow_offset = Patch(8, 1).bytes;
    // The number 2 is a source copy of one byte. The delta after it has a clear sign bit and a
    // magnitude of 2^63 - 1.
    put_number(overflow_offset, 2);
    put_number(overflow_offset, ~uint64_t(0) - 1);  // the largest delta
    overflow_offset.insert(overflow_offset.end(), 12, 0);
    Bytes endless_number{'B', 'P', 'S', '1'};
    // A byte with its high bit clear says that more follow; at 7 bits each, ten of them already
    // pass 64 bits.
    endless_number.insert(endless_number.end(), 20, 0x00);  // never a final byte, past 64 bits
    endless_number.insert(endless_number.end(), 12, 0x80);
    Bytes cut_footer = Patch(8, 8).source_read(8).done(kSource);
    cut_footer.erase(cut_footer.end() - 2, cut_footer.end());  // the footer two bytes short
    struct Case {
        const char* name;
        Bytes patch;
        int expected;
    };
    // Code 2 is expected where the declared source size differs from the real one; the malformed
    // patches give 1.
    const Case cases[] = {
        {"magic only", {'B', 'P', 'S', '1'}, 1},
        {"short", {'B', 'P', 'S'}, 1},
        {"wrong magic", Patch(8, 8).source_read(8).done(), 1},  // patched below
        {"other source size", Patch(9, 8).source_read(8).done(), 2},
        {"metadata past the end", Patch(8, 8, "m").bytes, 1},
        {"source read too long", Patch(8, 9).source_read(9).done(), 1},
        {"source copy before the start", Patch(8, 1).source_copy(1, -1).done(), 1},
        {"target copy of nothing", Patch(8, 1).target_copy(1, 0).done(), 1},
        {"target read past the end", Patch(8, 1).action(1, 100).done(), 1},
        {"bytes after the footer", Patch(8, 8).source_read(8).done(kSource, 1), 1},
        {"footer cut short", cut_footer, 1},
        {"huge target copy", huge_copy, 1},
        {"offset overflow", overflow_offset, 1},
        {"number past 64 bits", endless_number, 1},
    };
    // Taken by value because the wrong magic case edits its patch, turning the magic into BPS2.
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) == "wrong magic") c.patch[3] = '2';
        Bytes result{42};
        EXPECT_EQ(apply_bps_patch(kSource, c.patch, result), c.expected);
        // A refused patch must leave the caller's buffer as it was, even if earlier actions were
        // valid, as in the huge target copy.
        EXPECT_EQ(result, Bytes{42});
    }
}

// The footer's CRC-32 values are not compared with the data: a zeroed
// footer, each value wrong on its own, or another source of the same size
// still applies. The footer must still be whole.
TEST(BpsPatch, WrongFooterChecksumsStillApply) {
    // A source read copies from the current output position: after four bytes of output,
    // source_read(4) gives 5 to 8. The target copy then starts at output offset 0 and repeats 1,
    // 2.
    const Bytes result{1, 2, 0x5A, 0x5B, 5, 6, 7, 8, 1, 2};
    const Bytes good = Patch(8, 10).source_read(2).target_read({0x5A, 0x5B}).source_read(4).target_copy(2, 0).done(result);
    const size_t footer = good.size() - 12;
    Bytes zeroed = good;
    std::fill(zeroed.begin() + ptrdiff_t(footer), zeroed.end(), 0);
    std::vector<std::pair<std::string, Bytes>> patches{{"zeroed", zeroed}};
    for (size_t crc = 0; crc < 3; ++crc) {
        Bytes wrong = good;
        // The three values lie 4 bytes apart, so this flips one bit in one of them and leaves the
        // bytes of the other two alone.
        wrong[footer + crc * 4] ^= 0x01;
        patches.emplace_back("CRC " + std::to_string(crc), wrong);
    }
    for (const auto& [name, patch] : patches) {
        Bytes out{42};
        EXPECT_EQ(apply_bps_patch(kSource, patch, out), 0) << name;
        EXPECT_EQ(out, result) << name;
    }
    Bytes out{42};
    // The size still matches, so the patch applies: 0x5A, 0x5B come from the patch and the rest
    // from the source given here.
    EXPECT_EQ(apply_bps_patch(Bytes{8, 7, 6, 5, 4, 3, 2, 1}, good, out), 0);
    EXPECT_EQ(out, (Bytes{8, 7, 0x5A, 0x5B, 4, 3, 2, 1, 8, 7}));
    // These cuts leave 11 bytes and 1 byte of the footer, both too few.
    for (size_t cut : {1, 11}) {
        Bytes short_footer{42};
        EXPECT_EQ(apply_bps_patch(kSource, std::span(zeroed).first(zeroed.size() - cut), short_footer), 1) << cut;
        EXPECT_EQ(short_footer, Bytes{42});
    }
}

// A declared result size far past any cartridge only limits the
// reservation; the patch still applies.
TEST(BpsPatch, HugeDeclaredResultSizeIsOnlyAHint) {
    Bytes result;
    // The shift makes the declared size 2^63 - 1, while the actions produce two bytes; those two
    // are the whole result.
    EXPECT_EQ(apply_bps_patch(kSource, Patch(8, ~uint64_t(0) >> 1).source_read(2).done({1, 2}), result), 0);
    EXPECT_EQ(result, (Bytes{1, 2}));
}

}  // namespace
}  // namespace zrv::mods
