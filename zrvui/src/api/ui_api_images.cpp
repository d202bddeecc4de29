/*
 * Lets guest code make, fill, show and destroy textures. The exported handlers read their
 * arguments through api::Call and do their work by texture id. An id comes from one shared
 * registry and is turned into a source name, and that name is what the image is queued under, what
 * an image view shows and what is released at the end. The id is taken before the image is queued,
 * because the name is built from it.
 */
#include <mutex>
#include <unordered_set>
#include <vector>

#include "api_call.h"
#include "zrv/overlays.h"
#include "zrvui/document.h"
#include "zrvui/image.h"
#include "zrvui/ui_api.h"
#include "zrvui/ui_driver.h"

namespace zrvui {
namespace {

// An id is in live_ids from create_texture_id until release_texture; the mutex guards both fields.
// Ids start at 0, so 0 is a valid texture and cannot mean "none".
struct TextureRegistry {
    std::mutex mutex;
    uint32_t next_id = 0;
    std::unordered_set<uint32_t> live_ids;
};

// Built on the first call; the language makes that first construction safe when several threads
// race for it.
TextureRegistry& registry() {
    static TextureRegistry r;
    return r;
}

constexpr const char* kSource = "zrvui/src/api/ui_api_images";

// Reused by the next call on the same thread; the image queue copies it.
thread_local std::vector<uint8_t> scratch;

// The guest bytes at address in the order the guest sees them; a range
// that leaves guest memory is fatal.
const std::vector<uint8_t>& copy_guest_bytes(const api::Call& call, int line, uint32_t address, uint64_t count) {
    // Checked before the resize and the loop, so a bad count neither sizes the buffer nor indexes
    // rdram.
    call.check_range(line, address, count, "bytes");
    // The 32-bit address is sign-extended first: 0x80001000 becomes 0xFFFFFFFF80001000.
    const uint32_t offset = zrv::guest_offset(uint64_t(int64_t(int32_t(address))));
    scratch.resize(size_t(count));
    // Bytes lie reversed within each 32-bit word of rdram, so guest offset 0 is read at index 3
    // and offset 5 at index 6. The XOR applies to the full offset, so a start that is not
    // word-aligned works too.
    for (size_t i = 0; i < scratch.size(); ++i) scratch[i] = call.rdram[(offset + i) ^ 3];
    return scratch;
}

void create_texture_rgba32(uint8_t* rdram, zrv_context* ctx) {
    const api::Call call{rdram, ctx, "zrvui_create_texture_rgba32", kSource};
    const uint32_t width = call.arg(1), height = call.arg(2);
    const uint32_t id = create_texture_id();
    // Width is widened before multiplying: 65536 x 65536 x 4 gives 17179869184, where 32-bit
    // arithmetic would give 0.
    const auto& bytes = copy_guest_bytes(call, __LINE__, call.arg(0), uint64_t(width) * height * 4);
    queue_image_from_bytes_rgba32(get_texture_name(id), bytes, width, height);
    call.set_return(id);
}

void create_texture_image_bytes(uint8_t* rdram, zrv_context* ctx) {
    const api::Call call{rdram, ctx, "zrvui_create_texture_image_bytes", kSource};
    const uint32_t id = create_texture_id();
    queue_image_from_bytes_file(get_texture_name(id), copy_guest_bytes(call, __LINE__, call.arg(0), call.arg(1)));
    call.set_return(id);
}

void destroy_texture(uint8_t* rdram, zrv_context* ctx) {
    const api::Call call{rdram, ctx, "zrvui_destroy_texture", kSource};
    // An id that was never made and one already destroyed both end here, so a second destroy of
    // the same id fails.
    if (!release_texture(call.arg(0))) call.fail(__LINE__, "attempted to destroy texture that doesn't exist!");
}

void create_imageview(uint8_t* rdram, zrv_context* ctx) {
    const api::Call call{rdram, ctx, "zrvui_create_imageview", kSource};
    const ContextId context = call.arg_context(0);
    Element* parent = api::resolve_parent(call, __LINE__, context, call.arg(1));
    Image* image = context.create_element<Image>(parent, get_texture_name(call.arg(2)));
    call.set_return(image->get_resource_id().id);
}

void set_imageview_texture(uint8_t* rdram, zrv_context* ctx) {
    const api::Call call{rdram, ctx, "zrvui_set_imageview_texture", kSource};
    Element* element = api::resolve_element(call.arg(0));
    if (element == nullptr) call.fail(__LINE__, "attempted to set texture of non-element");
    element->set_src(get_texture_name(call.arg(1)));
}

}  // namespace

uint32_t create_texture_id() {
    TextureRegistry& r = registry();
    std::lock_guard lock(r.mutex);
    const uint32_t id = r.next_id++;
    r.live_ids.insert(id);
    return id;
}

// Id 7 gives "?/mod_api/7". Queueing, showing and releasing must build the same string, or they
// would miss the image.
std::string get_texture_name(uint32_t id) { return "?/mod_api/" + std::to_string(id); }

bool release_texture(uint32_t id) {
    const std::string name = get_texture_name(id);
    TextureRegistry& r = registry();
    std::lock_guard lock(r.mutex);
    // The erase is both test and claim: when two threads release the same id, one gets true. The
    // registry mutex stays held through release_image, so nothing reached from there may ask for
    // or release a texture id.
    if (r.live_ids.erase(id) == 0) return false;
    // Under the UI mutex: the engine's cache is shared with the drawing thread.
    release_image(name);
    return true;
}

void api::register_image_exports() {
    using zrv::overlays::register_base_export;
    register_base_export("zrvui_create_texture_rgba32", create_texture_rgba32);
    register_base_export("zrvui_create_texture_image_bytes", create_texture_image_bytes);
    register_base_export("zrvui_destroy_texture", destroy_texture);
    register_base_export("zrvui_create_imageview", create_imageview);
    register_base_export("zrvui_set_imageview_texture", set_imageview_texture);
}

}  // namespace zrvui
