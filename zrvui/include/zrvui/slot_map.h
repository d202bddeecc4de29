#pragma once
// A store of values in fixed pages of 4096 slots, handing out 32-bit keys:
// slot in bits 0-11, page in 12-19, generation in 20-29; bits 30-31 are the
// owner's and ignored here. A key stops resolving once its value is erased.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <new>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/memory.h"

namespace zrvui {

template <typename T>
class SlotMap {
public:
    static constexpr uint32_t page_slots = 4096;
    static constexpr uint32_t max_pages = 256;
    static constexpr uint32_t max_generation = 1023;
    // Freed slots wait until more than this many are queued.
    static constexpr size_t reuse_after = 64;

    SlotMap() : tags(static_cast<unsigned char*>(platform::reserve_zeroed(reserved_bytes))) {
        if (tags == nullptr) throw std::bad_alloc();
        values = tags + tag_bytes;
    }
    SlotMap(const SlotMap&) = delete;
    SlotMap& operator=(const SlotMap&) = delete;
    ~SlotMap() {
        destroy_all();
        platform::unreserve(tags, reserved_bytes);
    }

    // Constructs a value in a slot and answers its key. A map whose 256
    // pages are full refuses the insert: a 257th page would alias page 0.
    template <typename... Args>
    uint32_t insert(Args&&... args) {
        if (free_keys.size() > reuse_after) {
            uint32_t key = free_keys.front();
            uint32_t index = key & 0xFFFFF;
            new (value_at(index)) T(std::forward<Args>(args)...);
            tag_at(index) = live_tag(key);
            free_keys.pop_front();
            ++item_count;
            return key;
        }
        if (pages.empty() || pages.back().used_count == page_slots) {
            if (pages.size() == max_pages)
                throw std::length_error("zrvui::SlotMap is full: all 256 pages of 4096 slots are in use");
            pages.emplace_back();
            const size_t page = pages.size() - 1;
            if (!platform::protect_read_write(tags + page * page_tag_bytes, page_tag_bytes) ||
                !platform::protect_read_write(values + page * page_value_bytes, page_value_bytes)) {
                pages.pop_back();
                throw std::bad_alloc();
            }
        }
        Page& page = pages.back();
        uint32_t index = static_cast<uint32_t>(pages.size() - 1) * page_slots + page.used_count;
        new (value_at(index)) T(std::forward<Args>(args)...);
        tag_at(index) = live_tag((1u << 20) | index);
        ++page.used_count;
        if (index > max_used_index) max_used_index = index;
        ++item_count;
        return (1u << 20) | index;
    }

    T* get(uint32_t key) {
        // The tags and the values of all pages each lie in one flat run,
        // so the tag's and the value's loads both follow from the key alone;
        // slots never handed out and pages not made or released read as
        // zeros, which no key's tag matches.
        const uint32_t tag = live_tag(key);
        const size_t tag_offset = tag & 0x3FFFFC;  // the index times four
        if (*reinterpret_cast<const uint32_t*>(tags + tag_offset) != tag) return nullptr;
        return std::launder(reinterpret_cast<T*>(values + tag_offset / 4 * sizeof(T)));
    }
    const T* get(uint32_t key) const { return const_cast<SlotMap*>(this)->get(key); }

    // 0: nothing there; 1: erased; 2: erased and its page released.
    int erase(uint32_t key) {
        T* value = get(key);
        if (!value) return 0;
        value->~T();
        return free_slot(key);
    }

    // Moves the value out and frees its slot as erase does.
    std::optional<T> take(uint32_t key) {
        T* value = get(key);
        if (!value) return std::nullopt;
        std::optional<T> out(std::move(*value));
        value->~T();
        free_slot(key);
        return out;
    }

    void clear() {
        destroy_all();
        if (!pages.empty()) {
            platform::reset_zeroed(tags, pages.size() * page_tag_bytes);
            platform::reset_zeroed(values, pages.size() * page_value_bytes);
        }
        pages.clear();
        free_keys.clear();
        item_count = 0;
        max_used_index = 0;
    }

    uint32_t size() const { return item_count; }

    // Live values in ascending index order, with their keys.
    template <typename F>
    void for_each(F&& visit) {
        if (pages.empty()) return;
        for (uint32_t index = 0; index <= max_used_index; ++index) {
            const uint32_t tag = tag_at(index);
            if (tag & live_bit) visit(tag >> 2, *value_at(index));
        }
    }

private:
    // A slot's tag is its key times four, cut to 32 bits (so bits 30-31 of
    // a key drop out), plus one while the slot is live: a live tag is odd,
    // and a zeroed tag never matches. A freed slot keeps its next key's
    // tag without the live bit; a retired one has bit 1 set instead.
    static constexpr uint32_t live_bit = 1;
    static constexpr uint32_t retired_bit = 2;
    static_assert(alignof(T) <= 4096, "the values start on a page boundary");
    struct Page {
        uint32_t retired_count = 0;
        uint32_t used_count = 0;
    };
    static constexpr size_t page_tag_bytes = sizeof(uint32_t) * page_slots;
    static constexpr size_t page_value_bytes = sizeof(T) * page_slots;
    static constexpr size_t tag_bytes = page_tag_bytes * max_pages;
    static constexpr size_t reserved_bytes = tag_bytes + page_value_bytes * max_pages;

    static uint32_t live_tag(uint32_t key) { return key * 4 + live_bit; }
    uint32_t& tag_at(uint32_t index) { return reinterpret_cast<uint32_t*>(tags)[index]; }
    T* value_at(uint32_t index) { return std::launder(reinterpret_cast<T*>(values + size_t(index) * sizeof(T))); }

    int free_slot(uint32_t key) {
        uint32_t index = key & 0xFFFFF;
        uint32_t generation = (key >> 20) & 0x3FF;
        --item_count;
        if (generation == max_generation) {
            tag_at(index) = live_tag(key) - live_bit + retired_bit;
            const size_t page_number = index / page_slots;
            if (++pages[page_number].retired_count == page_slots) {
                platform::reset_zeroed(tags + page_number * page_tag_bytes, page_tag_bytes);
                platform::reset_zeroed(values + page_number * page_value_bytes, page_value_bytes);
                return 2;
            }
            return 1;
        }
        uint32_t next = ((generation + 1) << 20) | index;
        tag_at(index) = live_tag(next) - live_bit;
        free_keys.push_back(next);
        return 1;
    }

    void destroy_all() {
        for (size_t p = 0; p < pages.size(); ++p) {
            for (uint32_t slot = 0; slot < pages[p].used_count; ++slot) {
                const uint32_t index = static_cast<uint32_t>(p) * page_slots + slot;
                if (tag_at(index) & live_bit) value_at(index)->~T();
            }
        }
    }

    // Room for the tags, then the values, of all 256 pages: read-only zeros
    // until a page is made.
    unsigned char* tags;
    unsigned char* values;
    std::vector<Page> pages;
    std::deque<uint32_t> free_keys;
    uint32_t item_count = 0;
    uint32_t max_used_index = 0;
};

}  // namespace zrvui
