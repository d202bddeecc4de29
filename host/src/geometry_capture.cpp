/*
 * Walks an N64 display list command by command, keeping a model matrix stack and vertex slots, and
 * collects the triangles drawn for an OBJ file. GeometryCapture::capture takes the lock and runs
 * CaptureWalk, which offers each command to Stream for flow control first and then to the decoder
 * of the list's family. Both decoders end in add_triangle, which merges vertices and groups
 * triangles by texture and vertex load. Captures add up in one object until write_obj writes them
 * out. display_list_stats makes its own walk with the same Stream and only counts, so it leaves
 * the captured geometry alone.
 */
#include "host/geometry_capture.h"

#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace host {
namespace {

constexpr uint32_t kAddrMask = 0xFFFFFF;
// Counts commands, not triangles. A list that branches back into itself grows no call stack, so
// this limit is what ends such a walk.
constexpr uint64_t kCaptureLimit = 400'000;
constexpr uint64_t kStatsLimit = 2'000'000;
// The renderer's own limit on nested calls.
constexpr size_t kMaxCallDepth = 1024;

// Words lie in rdram in host byte order, so a plain copy gives the value. The mask clears the low
// two bits and everything above bit 23, so rdram has to cover 16 MiB.
uint32_t read_word(const uint8_t* rdram, uint32_t address) {
    uint32_t v;
    std::memcpy(&v, rdram + (address & 0xFFFFFC), 4);
    return v;
}

// With words in little-endian host order the two halves of each word trade places, hence the ^ 2:
// in the word 0x11223344 the half at address 0 is read from offset 2 and gives 0x1122, the half at
// address 2 from offset 0 and gives 0x3344.
uint16_t read_half(const uint8_t* rdram, uint32_t address) {
    uint16_t v;
    std::memcpy(&v, rdram + (((address & 0xFFFFFE) ^ 2) & kAddrMask), 2);
    return v;
}

using Matrix = std::array<float, 16>;  // row-major, row vectors

constexpr Matrix kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// With row vectors the left factor acts first: v * (a * b) equals (v * a) * b.
Matrix multiply(const Matrix& a, const Matrix& b) {
    Matrix r{};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            float s = 0;
            for (int k = 0; k < 4; ++k) {
                s += a[i * 4 + k] * b[k * 4 + j];
            }
            r[i * 4 + j] = s;
        }
    }
    return r;
}

// 16 signed 15.16 elements: integer halves, then fraction halves.
Matrix read_matrix(const uint8_t* rdram, uint32_t address) {
    Matrix m;
    for (uint32_t i = 0; i < 16; ++i) {
        int16_t whole = int16_t(read_half(rdram, address + 2 * i));
        uint16_t frac = read_half(rdram, address + 32 + 2 * i);
        // The halves are joined as unsigned bits and only then read as signed: 0xFFFF and 0x8000
        // give 0xFFFF8000, which is -32768, or -0.5 after the division. Dividing as double leaves
        // the cast to float as the one rounding.
        int32_t fixed = int32_t((uint32_t(uint16_t(whole)) << 16) | frac);
        m[i] = float(double(fixed) / 65536.0);
    }
    return m;
}

// The command stream shared by both walkers: segments and calls, in the
// flow-control commands of the list's family.
struct Stream {
    const uint8_t* rdram;
    ListFamily family = ListFamily::F3DEX2;
    uint32_t segments[16] = {};
    std::vector<uint32_t> returns{};
    uint32_t pc = 0;

    // Bits 24 to 27 pick the segment, and the final mask removes them from the sum: with
    // segments[6] at 0x200000, 0x06001000 becomes 0x201000. Segments not yet set are 0, so
    // 0x80123456 then gives 0x123456.
    uint32_t resolve(uint32_t w) const { return (segments[(w >> 24) & 0xF] + w) & kAddrMask; }

    // Segment, call/branch and end commands; false when the walk ends: at
    // the outermost list's end, or at a call deeper than the interpreter's.
    bool control(uint32_t op, uint32_t w0, uint32_t w1, bool& handled) {
        // The caller must already have moved pc past this command, because a call saves pc as its
        // return address. When handled comes back false, the command is the caller's to decode.
        handled = true;
        const bool f3d = family == ListFamily::F3D;
        if (op == (f3d ? 0xBC : 0xDB)) {
            if ((f3d ? w0 & 0xFF : (w0 >> 16) & 0xFF) == 6) {
                // The two families pack the same write differently: 0xBC001806 in F3D and
                // 0xDB060018 in F3DEX2 both set segment 6.
                segments[f3d ? (w0 >> 10) & 0xF : (w0 >> 2) & 0xF] = w1 & kAddrMask;
            }
        } else if (op == (f3d ? 0x06 : 0xDE)) {
            // A zero byte here is a call and saves the way back; any other value is a branch,
            // after which the next end command returns to the caller of the list that was left.
            if (((w0 >> 16) & 0xFF) == 0) {
                if (returns.size() >= kMaxCallDepth) {
                    return false;
                }
                returns.push_back(pc);
            }
            pc = resolve(w1);
        } else if (op == (f3d ? 0xB8 : 0xDF)) {
            if (returns.empty()) {
                return false;
            }
            pc = returns.back();
            returns.pop_back();
        } else {
            handled = false;
        }
        return true;
    }
};

}  // namespace

struct CaptureWalk {
    struct Slot {
        Vec3 pos{};
        // The start address of the whole batch the vertex came in, not its own address; triangles
        // are grouped by it.
        uint32_t load = 0;
    };

    struct Walk {
        GeometryCapture& cap;
        Stream s;
        // Never empty: it starts with the identity and pop keeps the last entry, so stack.back()
        // is valid throughout.
        std::vector<Matrix> stack{kIdentity};
        // Slots start at the origin, so a triangle whose three slots were never loaded collapses
        // to one point and add_triangle drops it.
        Slot slots[64] = {};
        uint32_t texture = 0;

        // n vertices from the resolved address into slots first.., up to
        // the last slot.
        void load(uint32_t w1, uint32_t first, uint32_t n) {
            const uint32_t base = s.resolve(w1);
            const Matrix& m = stack.back();
            for (uint32_t i = 0; i < n; ++i) {
                const uint32_t slot = first + i;
                if (slot >= 64) {
                    // Stopping, rather than skipping the slot, matters for a wrapped start: from
                    // 0xFFFFFFFE the third vertex would otherwise land in slot 0.
                    break;
                }
                float x = int16_t(read_half(s.rdram, base + 16 * i));
                float y = int16_t(read_half(s.rdram, base + 16 * i + 2));
                float z = int16_t(read_half(s.rdram, base + 16 * i + 4));
                // Positions are transformed as they are loaded, so a later matrix command leaves
                // the vertices already in the slots where they are. The fourth matrix column is
                // not used.
                slots[slot].pos = {x * m[0] + y * m[4] + z * m[8] + m[12], x * m[1] + y * m[5] + z * m[9] + m[13],
                                   x * m[2] + y * m[6] + z * m[10] + m[14]};
                slots[slot].load = base;
            }
        }

        void matrix(uint32_t w1, bool load, bool push) {
            Matrix m = read_matrix(s.rdram, s.resolve(w1));
            // The new matrix goes on the left, so it acts on a vertex before the matrices around
            // it. A push puts the result on top and leaves the old top for pop to bring back.
            Matrix r = load ? m : multiply(m, stack.back());
            if (push) {
                stack.push_back(r);
            } else {
                stack.back() = r;
            }
        }

        void pop(uint32_t n) {
            for (uint32_t i = 0; i < n && stack.size() > 1; ++i) {
                stack.pop_back();
            }
        }

        void triangle(uint32_t a, uint32_t b, uint32_t c) {
            if (a >= 64 || b >= 64 || c >= 64) {
                return;
            }
            Vec3 pos[3] = {slots[a].pos, slots[b].pos, slots[c].pos};
            // The first corner decides the group, even when the other two come from another load.
            cap.add_triangle(pos, slots[a].load, texture);
        }

        // An F3DEX2 triangle's raw indices (twice the slot); ignored when
        // one of them is 128 or more.
        void raw_triangle(uint32_t w) {
            uint32_t raw[3] = {(w >> 16) & 0xFF, (w >> 8) & 0xFF, w & 0xFF};
            if (raw[0] >= 128 || raw[1] >= 128 || raw[2] >= 128) {
                return;
            }
            triangle(raw[0] / 2, raw[1] / 2, raw[2] / 2);
        }

        // A texture rectangle as two triangles at depth 0 in screen pixels
        // (its corners are 10.2 fixed point), in the group of its texture
        // with no vertex load; the two commands that carry its texture
        // coordinates are passed over.
        void rectangle(uint32_t w0, uint32_t w1) {
            // For example, w0 = 0xE45003C0 holds 0x500 and 0x3C0, that is 1280 / 4 = 320 and 960 /
            // 4 = 240 for the lower right corner.
            const float ulx = float((w1 >> 12) & 0xFFF) / 4, uly = float(w1 & 0xFFF) / 4;
            const float lrx = float((w0 >> 12) & 0xFFF) / 4, lry = float(w0 & 0xFFF) / 4;
            const Vec3 ul{ulx, uly, 0}, ur{lrx, uly, 0}, lr{lrx, lry, 0}, ll{ulx, lry, 0};
            const Vec3 first[3] = {ul, ur, lr}, second[3] = {ul, lr, ll};
            cap.add_triangle(first, 0, texture);
            cap.add_triangle(second, 0, texture);
            // pc is already past the rectangle itself, so 16 bytes skip the two commands of 8
            // bytes each that follow it.
            s.pc = (s.pc + 16) & kAddrMask;
        }

        // False when the walk ends.
        bool f3dex2(uint32_t op, uint32_t w0, uint32_t w1) {
            switch (op) {
            case 0x01: {
                const uint32_t n = (w0 >> 12) & 0xFF;
                // The command names the slot after the last vertex, so the first is that minus n:
                // w0 = 0x01020040 gives n = 32 and end 32, hence slots 0 to 31.
                load(w1, ((w0 >> 1) & 0x7F) - n, n);  // an underflow wraps past 64
                break;
            }
            case 0x05:
                raw_triangle(w0);
                break;
            case 0x06:
            case 0x07:
                raw_triangle(w0);
                raw_triangle(w1);
                break;
            case 0xD8:
                // The amount is in bytes and a matrix takes 64, so 128 pops two.
                pop(w1 >> 6);
                break;
            case 0xDA: {
                // The push bit is stored inverted, and the ^ 1 turns it round: a low byte of 0
                // becomes 1, multiply and push, while 3 becomes 2, load without a push. Bit 4
                // marks a projection matrix, which is left out so that positions stay free of the
                // camera's projection.
                const uint32_t p = (w0 & 0xFF) ^ 1;
                if ((p & 4) == 0) {
                    matrix(w1, p & 2, p & 1);
                }
                break;
            }
            case 0xDD:
                // Ends the whole walk, even inside a call; triangles found so far are kept.
                return false;
            case 0xFD:
                texture = s.resolve(w1);
                break;
            default:
                break;
            }
            return true;
        }

        // F3D: matrices by 01 (projection 1, load 2, push 4), vertices by
        // 04, triangles by BF and quadrangles by B5 (indices ten times the
        // slot), pops by BD, and the sprites' texture rectangles E4 and E5.
        void f3d(uint32_t op, uint32_t w0, uint32_t w1) {
            switch (op) {
            case 0x01: {
                const uint32_t p = (w0 >> 16) & 0xFF;
                if ((p & 1) == 0) {
                    matrix(w1, p & 2, p & 4);
                }
                break;
            }
            case 0x04:
                // The count is stored less one, so 0xF means 16 vertices. The highest slot this
                // can reach is 15 + 15 = 30.
                load(w1, (w0 >> 16) & 0xF, ((w0 >> 20) & 0xF) + 1);
                break;
            case 0xBF:
                triangle(((w1 >> 16) & 0xFF) / 10, ((w1 >> 8) & 0xFF) / 10, (w1 & 0xFF) / 10);
                break;
            case 0xB5: {
                const uint32_t i = (w1 >> 24) / 10, j = ((w1 >> 16) & 0xFF) / 10, k = ((w1 >> 8) & 0xFF) / 10,
                               l = (w1 & 0xFF) / 10;
                // The quadrangle is cut along the diagonal from i to k, which keeps both halves
                // turning the same way.
                triangle(i, j, k);
                triangle(i, k, l);
                break;
            }
            case 0xBD:
                if (w1 == 0) {
                    pop(1);
                }
                break;
            case 0xE4:
            case 0xE5:
                rectangle(w0, w1);
                break;
            case 0xFD:
                texture = s.resolve(w1);
                break;
            default:
                break;
            }
        }
    };

    static void run(GeometryCapture& cap, uint32_t display_list) {
        // Segments, matrices, slots and texture start afresh for each list; only what reaches cap
        // outlasts the walk.
        Walk walk{cap, Stream{cap.rdram, cap.family}};
        Stream& s = walk.s;
        s.pc = display_list & kAddrMask;
        for (uint64_t count = 0; count < kCaptureLimit; ++count) {
            uint32_t w0 = read_word(s.rdram, s.pc);
            uint32_t w1 = read_word(s.rdram, s.pc + 4);
            uint32_t op = w0 >> 24;
            s.pc = (s.pc + 8) & kAddrMask;
            bool handled;
            // Flow control has to come first, because opcodes differ by family: 0x06 is a call in
            // F3D but two triangles in F3DEX2.
            if (!s.control(op, w0, w1, handled)) {
                return;
            }
            if (handled) {
                continue;
            }
            if (s.family == ListFamily::F3D) {
                walk.f3d(op, w0, w1);
            } else if (!walk.f3dex2(op, w0, w1)) {
                return;
            }
        }
    }
};

// Merges points that round to the same tenth: 0.96 and 1.04 both give 10 and share an index, while
// 1.06 gives 11. The first point seen keeps its exact position, and the index stored is its place
// in vertices_.
uint32_t GeometryCapture::vertex_index(const Vec3& v) {
    auto key = std::make_tuple(int32_t(std::lround(v.x * 10.0f)), int32_t(std::lround(v.y * 10.0f)),
                               int32_t(std::lround(v.z * 10.0f)));
    auto [it, inserted] = index_.emplace(key, uint32_t(vertices_.size()));
    if (inserted) {
        vertices_.push_back(v);
    }
    return it->second;
}

void GeometryCapture::add_triangle(const Vec3 pos[3], uint32_t load_address, uint32_t texture) {
    Triangle t{vertex_index(pos[0]), vertex_index(pos[1]), vertex_index(pos[2])};
    // Checked on the merged indices, so a triangle too small for the 0.1 grid is dropped too. Its
    // points stay in vertices_.
    if (t[0] == t[1] || t[1] == t[2] || t[0] == t[2]) {
        return;
    }
    // Texture in the upper half, load address in the lower: 0x201000 and 0x012340 make
    // 0x0020100000012340, which write_obj splits again for the group name.
    groups_[(uint64_t(texture) << 32) | load_address].insert(t);
}

void GeometryCapture::capture(uint32_t display_list) {
    if (rdram == nullptr) {
        return;
    }
    // Held for the whole walk, since add_triangle and vertex_index change the shared containers
    // without locking.
    std::lock_guard lock(mutex_);
    CaptureWalk::run(*this, display_list);
}

size_t GeometryCapture::triangle_count() const {
    size_t n = 0;
    for (const auto& [key, tris] : groups_) {
        n += tris.size();
    }
    return n;
}

bool GeometryCapture::write_obj(const std::filesystem::path& path) {
    std::lock_guard lock(mutex_);
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (f == nullptr) {
        std::fprintf(stderr, "[capture] No geometry capture: %s can't be written (%s)\n", path.c_str(),
                     std::strerror(errno));
        return false;
    }
    for (const Vec3& v : vertices_) {
        std::fprintf(f, "v %.3f %.3f %.3f\n", v.x, v.y, v.z);
    }
    size_t written = 0;
    for (const auto& [key, tris] : groups_) {
        std::fprintf(f, "g tex_%06X_vtx_%06X\n", uint32_t(key >> 32), uint32_t(key));
        for (const Triangle& t : tris) {
            // OBJ counts vertices from 1, and the v lines above follow the order of vertices_, so
            // index 0 is written as 1.
            std::fprintf(f, "f %d %d %d\n", int(t[0] + 1), int(t[1] + 1), int(t[2] + 1));
            ++written;
        }
    }
    // Read before fclose, after which f may not be used. fclose can fail as well, when it flushes
    // the last buffered output, so both results count.
    const bool ok = std::ferror(f) == 0;
    if (std::fclose(f) != 0 || !ok) {
        std::fprintf(stderr, "[capture] The geometry capture %s is incomplete (%s)\n", path.c_str(), std::strerror(errno));
        return false;
    }
    std::printf("[capture] %zu vertices, %zu triangles -> %s\n", vertices_.size(), written, path.c_str());
    return true;
}

GeometryCapture& geometry_capture() {
    static GeometryCapture capture;
    return capture;
}

std::string display_list_stats(const uint8_t* rdram, uint32_t display_list, ListFamily family) {
    Stream s{rdram, family};
    s.pc = display_list & kAddrMask;
    std::map<uint32_t, int> ops, targets, textures;
    int commands = 0;
    for (uint64_t n = 0; n < kStatsLimit; ++n) {
        uint32_t w0 = read_word(rdram, s.pc);
        uint32_t w1 = read_word(rdram, s.pc + 4);
        uint32_t op = w0 >> 24;
        s.pc = (s.pc + 8) & kAddrMask;
        // Counted before flow control, so the command that ends the walk appears in the op counts
        // but not in the total.
        ++ops[op];
        if (op == 0xFF) {
            // Resolved with the segments as they stand at this command, so one segmented address
            // can count as several images when its segment moves.
            ++targets[s.resolve(w1)];
        } else if (op == 0xFD) {
            ++textures[s.resolve(w1)];
        }
        bool handled;
        if (!s.control(op, w0, w1, handled)) {
            break;
        }
        ++commands;
    }
    std::string out;
    char line[128];
    std::snprintf(line, sizeof line, "[dlstats] %d commands\n", commands);
    out += line;
    for (const auto& [op, count] : ops) {
        std::snprintf(line, sizeof line, "[dlstats]   op %02X x %d\n", op, count);
        out += line;
    }
    std::snprintf(line, sizeof line, "[dlstats] %zu render targets:", targets.size());
    out += line;
    for (const auto& [addr, count] : targets) {
        std::snprintf(line, sizeof line, " %06X(x%d)", addr, count);
        out += line;
    }
    std::snprintf(line, sizeof line, "\n[dlstats] %zu distinct texture images\n", textures.size());
    out += line;
    return out;
}

}  // namespace host
