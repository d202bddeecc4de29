#include "live_unwind.h"

#include <cstring>

extern "C" void __register_frame(void* begin);
extern "C" void __deregister_frame(void* begin);

namespace MipsRecomp {

namespace {

// DWARF numbers of the x86-64 registers the prologue saves, in push order.
constexpr uint8_t kSaved[6] = {6 /* rbp */, 3 /* rbx */, 12, 13, 14, 15};
constexpr uint8_t kRsp = 7;
constexpr uint8_t kReturnAddress = 16;

constexpr uint8_t DW_CFA_advance_loc1 = 0x02;
constexpr uint8_t DW_CFA_def_cfa = 0x0c;
constexpr uint8_t DW_CFA_def_cfa_offset = 0x0e;
constexpr uint8_t DW_CFA_offset = 0x80;  // | register, then the factored offset
constexpr uint8_t DW_CFA_nop = 0x00;

void put32(std::vector<uint8_t>& out, size_t at, uint32_t v) { std::memcpy(out.data() + at, &v, 4); }

void put64(std::vector<uint8_t>& out, uint64_t v) {
    const size_t at = out.size();
    out.resize(at + 8);
    std::memcpy(out.data() + at, &v, 8);
}

// Pads a record to 8 bytes with no-ops and writes its length word.
void close_record(std::vector<uint8_t>& out, size_t start) {
    while ((out.size() - start) % 8 != 0) out.push_back(DW_CFA_nop);
    put32(out, start, uint32_t(out.size() - start - 4));
}

}  // namespace

std::vector<uint8_t> build_live_unwind_frames(std::span<const LiveFunctionRange> functions,
                                              const PrologueMarks& marks) {
    std::vector<uint8_t> out;
    if (functions.empty()) return out;
    // CIE: code alignment 1, data alignment -8, return address in column 16;
    // "zR" with absolute 8-byte addresses. On entry the CFA is rsp + 8 and
    // the return address lies just below it.
    const size_t cie = out.size();
    out.insert(out.end(), {0, 0, 0, 0, 0, 0, 0, 0, 1, 'z', 'R', 0, 1, 0x78, kReturnAddress, 1, 0x00});
    out.insert(out.end(), {DW_CFA_def_cfa, kRsp, 8, uint8_t(DW_CFA_offset | kReturnAddress), 1});
    close_record(out, cie);

    for (const LiveFunctionRange& f : functions) {
        const size_t fde = out.size();
        out.resize(fde + 8);
        put32(out, fde + 4, uint32_t(fde + 4 - cie));  // back to the CIE
        put64(out, f.begin);
        put64(out, f.size);
        out.push_back(0);  // no augmentation data
        // After each push the CFA is 8 bytes further up and the register
        // pushed lies at its new lowest slot; the adjustment adds 8 more.
        // After the prologue the frame stays as it is for the rest of the
        // function: every call and every other block lies there.
        uint8_t at = 0;
        for (int i = 0; i < 7; i++) {
            out.push_back(DW_CFA_advance_loc1);
            out.push_back(uint8_t(marks.after[i] - at));
            at = marks.after[i];
            out.push_back(DW_CFA_def_cfa_offset);
            out.push_back(uint8_t(16 + 8 * i));
            if (i < 6) {
                out.push_back(uint8_t(DW_CFA_offset | kSaved[i]));
                out.push_back(uint8_t(2 + i));
            }
        }
        close_record(out, fde);
    }
    out.insert(out.end(), {0, 0, 0, 0});
    return out;
}

void register_live_unwind_frames(std::vector<uint8_t>& frames) {
    if (!frames.empty()) __register_frame(frames.data());
}

void deregister_live_unwind_frames(std::vector<uint8_t>& frames) {
    if (!frames.empty()) __deregister_frame(frames.data());
    frames.clear();
}

}  // namespace MipsRecomp
