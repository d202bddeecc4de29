#pragma once
// ROM patches in the BPS format (version 1, "BPS1").
#include <cstdint>
#include <span>
#include <vector>

namespace zrv::mods {

// No patch result may exceed this: the largest cartridge image (64 MiB).
inline constexpr uint64_t kMaxBpsResultSize = 64ull * 1024 * 1024;

// 0 applied (result replaced), 1 invalid patch (or a footer CRC-32 that does
// not match), 2 the patch is for a source of another size.
int apply_bps_patch(std::span<const uint8_t> source, std::span<const uint8_t> patch, std::vector<uint8_t>& result);

}  // namespace zrv::mods
