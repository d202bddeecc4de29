#pragma once
// Display-list walkers of the headless renderer, over F3DEX2 commands in
// guest memory: the geometry capture (ZRV_CAPTURE_OBJ), which collects the
// transformed triangles of every display list and writes them as a
// Wavefront OBJ file, and the one-time statistics (ZRV_DL_STATS).
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace host {

// The display-list families whose flow-control commands the walkers follow:
// F3DEX2 (segment DB, call/branch DE, end DF) and F3D (BC, 06, B8). The
// capture takes each family's triangles, and of F3D lists also the texture
// rectangles the game's sprites are drawn with.
enum class ListFamily { F3DEX2, F3D };

struct Vec3 {
    float x, y, z;
};

class GeometryCapture {
public:
    using Triangle = std::array<uint32_t, 3>;

    // Walks the display list at the address (guest or physical) and adds its
    // triangles. Nothing happens while guest memory is null.
    void capture(uint32_t display_list);

    // Writes the OBJ file; false (and nothing printed) when it can't be
    // created. Prints the "[capture]" line.
    bool write_obj(const std::filesystem::path& path);

    const uint8_t* rdram = nullptr;
    std::string obj_path;
    // The family of the lists both walks read; the program that knows its
    // game's microcode sets it before the renderer starts.
    ListFamily family = ListFamily::F3DEX2;

    const std::vector<Vec3>& vertices() const { return vertices_; }
    const std::map<uint64_t, std::set<Triangle>>& groups() const { return groups_; }
    size_t triangle_count() const;
    std::mutex& mutex() { return mutex_; }

private:
    uint32_t vertex_index(const Vec3& v);
    void add_triangle(const Vec3 pos[3], uint32_t load_address, uint32_t texture);
    friend struct CaptureWalk;

    std::mutex mutex_;
    std::vector<Vec3> vertices_;
    std::map<std::tuple<int32_t, int32_t, int32_t>, uint32_t> index_;
    std::map<uint64_t, std::set<Triangle>> groups_;
};

// The process-wide capture, set up by the headless renderer's factory.
GeometryCapture& geometry_capture();

// The statistics of one display list, as the "[dlstats]" lines.
std::string display_list_stats(const uint8_t* rdram, uint32_t display_list,
                               ListFamily family = ListFamily::F3DEX2);

}  // namespace host
