#pragma once
// A store of values in fixed pages of 4096 slots, handing out 32-bit keys:
// slot in bits 0-11, page in 12-19, generation in 20-29; bits 30-31 are the
// owner's and ignored here. A key stops resolving once its value is erased.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <deque>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace zrvui {

template <typename T>
class SlotMap {
public:
    static constexpr uint32_t page_slots = 4096;
    static constexpr uint32_t max_pages = 256;
    static constexpr uint32_t max_generation = 1023;
    // Freed slots wait until more than this many are queued.
    static constexpr size_t reuse_after = 64;

    SlotMap() { std::fill(std::begin(meta_table), std::end(meta_table), free_page.meta); }
    SlotMap(const SlotMap&) = delete;
    SlotMap& operator=(const SlotMap&) = delete;
    ~SlotMap() { destroy_all(); }

    // Constructs a value in a slot and answers its key. A map whose 256
    // pages are full refuses the insert: a 257th page would alias page 0.
    template <typename... Args>
    uint32_t insert(Args&&... args) {
        if (free_keys.size() > reuse_after) {
            uint32_t key = free_keys.front();
            uint32_t index = key & 0xFFFFF;
            Page& page = pages[index / page_slots];
            uint32_t slot = index % page_slots;
            new (&page.values()[slot]) T(std::forward<Args>(args)...);
            page.meta()[slot].free = 0;
            free_keys.pop_front();
            ++item_count;
            return key;
        }
        if (pages.empty() || pages.back().used_count == page_slots) {
            if (pages.size() == max_pages)
                throw std::length_error("zrvui::SlotMap is full: all 256 pages of 4096 slots are in use");
            pages.emplace_back();
            meta_table[pages.size() - 1] = pages.back().meta_start;
        }
        Page& page = pages.back();
        uint32_t slot = page.used_count;
        uint32_t index = static_cast<uint32_t>(pages.size() - 1) * page_slots + slot;
        new (&page.values()[slot]) T(std::forward<Args>(args)...);
        ++page.used_count;
        page.meta()[slot] = {1, 0, 0};
        if (index > max_used_index) max_used_index = index;
        ++item_count;
        return (1u << 20) | index;
    }

    T* get(uint32_t key) {
        // Pages not made or released read as all free, so a key resolves
        // exactly when its slot's meta is {generation, not free, not retired}.
        uint32_t index = key & 0xFFFFF;
        const Meta* meta = meta_table[index >> 12];
        uint32_t slot = index & 0xFFF;
        if (std::bit_cast<uint32_t>(meta[slot]) != ((key >> 20) & 0x3FF)) return nullptr;
        // The values lie right before the meta entries of their page.
        return std::launder(reinterpret_cast<T*>(const_cast<unsigned char*>(
                   reinterpret_cast<const unsigned char*>(meta) - Page::value_bytes))) +
               slot;
    }
    const T* get(uint32_t key) const { return const_cast<SlotMap*>(this)->get(key); }

    // 0: nothing there; 1: erased; 2: erased and its page released.
    int erase(uint32_t key) {
        Meta* meta = resolve(key);
        if (!meta || meta->generation == 0 || ((key >> 20) & 0x3FF) == 0) return 0;
        value_at(key & 0xFFFFF).~T();
        return free_slot(key, meta);
    }

    // Moves the value out and frees its slot as erase does.
    std::optional<T> take(uint32_t key) {
        Meta* meta = resolve(key);
        if (!meta || meta->generation == 0 || ((key >> 20) & 0x3FF) == 0) return std::nullopt;
        T& value = value_at(key & 0xFFFFF);
        std::optional<T> out(std::move(value));
        value.~T();
        free_slot(key, meta);
        return out;
    }

    void clear() {
        destroy_all();
        pages.clear();
        std::fill(std::begin(meta_table), std::end(meta_table), free_page.meta);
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
            Page& page = pages[index / page_slots];
            uint32_t slot = index % page_slots;
            if (!page.block || slot >= page.used_count || page.meta()[slot].free) continue;
            visit((static_cast<uint32_t>(page.meta()[slot].generation) << 20) | index, page.values()[slot]);
        }
    }

private:
    struct Meta {
        uint16_t generation;
        uint8_t free;
        uint8_t retired;
    };
    struct Page {
        // 16-byte aligned room for the values followed by the meta entries.
        struct alignas(16) Chunk {
            unsigned char bytes[16];
        };
        static constexpr size_t value_bytes = (sizeof(T) * page_slots + 15) / 16 * 16;
        std::unique_ptr<Chunk[]> block{new Chunk[(value_bytes + sizeof(Meta) * page_slots + 15) / 16]};
        T* value_start = reinterpret_cast<T*>(block.get());
        Meta* meta_start = reinterpret_cast<Meta*>(reinterpret_cast<unsigned char*>(block.get()) + value_bytes);
        uint32_t retired_count = 0;
        uint32_t used_count = 0;

        // Slots not handed out yet read as free, so lookups need no count test.
        Page() {
            for (uint32_t i = 0; i < page_slots; ++i) meta_start[i] = {0, 1, 0};
        }
        void release() {
            block.reset();
            value_start = nullptr;
            meta_start = nullptr;
        }

        T* values() { return std::launder(value_start); }
        Meta* meta() { return meta_start; }
    };

    T& value_at(uint32_t index) { return pages[index / page_slots].values()[index % page_slots]; }

    Meta* resolve(uint32_t key) {
        uint32_t index = key & 0xFFFFF;
        uint32_t page_number = (key >> 12) & 0xFF;
        uint32_t slot = key & 0xFFF;
        uint32_t generation = (key >> 20) & 0x3FF;
        if (pages.empty() || index > max_used_index || page_number >= pages.size()) return nullptr;
        Page& page = pages[page_number];
        if (!page.block || slot >= page.used_count) return nullptr;
        Meta* meta = &page.meta()[slot];
        if (meta->free || meta->retired || meta->generation != generation) return nullptr;
        return meta;
    }

    int free_slot(uint32_t key, Meta* meta) {
        uint32_t index = key & 0xFFFFF;
        Page& page = pages[index / page_slots];
        bool retired = meta->generation == max_generation;
        if (retired) meta->retired = 1;
        else ++meta->generation;
        meta->free = 1;
        --item_count;
        if (retired) {
            if (++page.retired_count == page_slots) {
                page.release();
                meta_table[index / page_slots] = free_page.meta;
                return 2;
            }
            return 1;
        }
        free_keys.push_back((static_cast<uint32_t>(meta->generation & 0x3FF) << 20) | index);
        return 1;
    }

    void destroy_all() {
        for (Page& page : pages) {
            if (!page.block) continue;
            for (uint32_t slot = 0; slot < page.used_count; ++slot)
                if (!page.meta()[slot].free) page.values()[slot].~T();
        }
    }

    // The meta entries of 4096 slots that hold nothing.
    struct FreePage {
        Meta meta[page_slots];
        constexpr FreePage() {
            for (Meta& m : meta) m = {0, 1, 0};
        }
    };
    static constexpr FreePage free_page{};

    std::vector<Page> pages;
    // Each page's meta entries by page number, flat, so a lookup takes one
    // pointer; the free page stands for pages not made or released.
    const Meta* meta_table[max_pages];
    std::deque<uint32_t> free_keys;
    uint32_t item_count = 0;
    uint32_t max_used_index = 0;
};

}  // namespace zrvui
