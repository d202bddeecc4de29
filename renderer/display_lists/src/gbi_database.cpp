// The known microcodes and the rows that recognise their segments. A row
// whose hash is the placeholder stands where the microcode image was not at
// hand: identification prints the hash it computes at that size, to put here.
#include "dlr/display_lists/gbi.h"

namespace DLR {

// name, family, LX, NoN, Rej, matrix recalculation, point lighting
const GBIDatabaseEntry GBIDatabase[GBIDatabaseSize] = {
    {"2.0D, 04-01-96 (F3D SDK 2.0E)", GBIFamily::F3D, 0, 0, 0, 0, 0},  // 0
    {"2.0D, 04-01-96 (F3D SDK 2.0F)", GBIFamily::F3D, 0, 0, 0, 0, 0},  // 1
    {"2.0G, 09-30-96 (F3D SDK Unknown)", GBIFamily::F3D, 0, 0, 0, 0, 0},  // 2
    {"2.0H, 02-12-97 (F3D SDK Unknown)", GBIFamily::F3D, 0, 0, 0, 0, 0},  // 3
    {"2.0D, 04-01-96 (F3D.fifo SDK 2.0E)", GBIFamily::F3D, 0, 0, 0, 0, 0},  // 4
    {"2.0D, 04-01-96 (F3D.fifo SDK 2.0F)", GBIFamily::F3D, 0, 0, 0, 0, 0},  // 5
    {"2.0D, 04-01-96 (F3D.NoN SDK 2.0E)", GBIFamily::F3D, 0, 1, 0, 0, 0},  // 6
    {"2.0D, 04-01-96 (F3D.NoN SDK Unknown)", GBIFamily::None, 0, 1, 0, 0, 0},  // 7
    {"2.0G, 09-30-96 (F3D.NoN SDK Unknown)", GBIFamily::F3D, 0, 1, 0, 0, 0},  // 8
    {"2.0D, 04-01-96 (F3D.NoN.fifo SDK 2.0E)", GBIFamily::F3D, 0, 1, 0, 0, 0},  // 9
    {"2.0D, 04-01-96 (F3D Blast Corps)", GBIFamily::F3D, 0, 0, 0, 0, 0},  // 10
    {"2.0G, 09-30-96 (F3D Freaky Boy Proto)", GBIFamily::F3D, 0, 0, 0, 0, 0},  // 11
    {"2.0D, 04-01-96 (F3D.fifo SM64)", GBIFamily::F3D, 0, 0, 0, 0, 0},  // 12
    {"2.0H, 02-12-97 (F3D.fifo SM64 SH/iQue)", GBIFamily::F3D, 0, 0, 0, 0, 0},  // 13
    {"2.0D, 04-01-96 (F3D Title Variant)", GBIFamily::F3D, 0, 0, 0, 0, 0},  // 14
    {"SW Version: 2.0G, 09-30-96 (GE007)", GBIFamily::F3DGE007, 0, 0, 0, 0, 0},  // 15
    {"SW Version: Unknown (PD)", GBIFamily::F3DPD, 0, 0, 0, 0, 0},  // 16
    {"SW Version: 2.0D, 04-01-96 (Wave Race)", GBIFamily::F3DWaveRace, 0, 0, 0, 0, 0},  // 17
    {"F3DEX 0.95", GBIFamily::F3DEX, 0, 0, 0, 0, 0},  // 18
    {"F3DLX 0.95", GBIFamily::F3DEX, 1, 0, 0, 0, 0},  // 19
    {"F3DEX 0.96", GBIFamily::F3DEX, 0, 0, 0, 0, 0},  // 20
    {"F3DLP 0.96.Rej", GBIFamily::F3DEX, 1, 0, 1, 0, 0},  // 21
    {"F3DEX 1.00", GBIFamily::F3DEX, 0, 0, 0, 0, 0},  // 22
    {"F3DEX 1.21", GBIFamily::F3DEX, 0, 0, 0, 0, 0},  // 23
    {"F3DEX 1.21 (Variant)", GBIFamily::F3DEX, 0, 0, 0, 0, 0},  // 24
    {"F3DLX 1.21", GBIFamily::F3DEX, 1, 0, 0, 0, 0},  // 25
    {"F3DLX 1.21.Rej", GBIFamily::F3DEX, 1, 0, 1, 0, 0},  // 26
    {"F3DLP 1.21.Rej", GBIFamily::F3DEX, 1, 0, 1, 0, 0},  // 27
    {"F3DLX 1.22", GBIFamily::F3DEX, 1, 0, 0, 0, 0},  // 28
    {"F3DEX 1.23", GBIFamily::F3DEX, 0, 0, 0, 0, 0},  // 29
    {"F3DEX 1.23 (Variant)", GBIFamily::F3DEX, 0, 0, 0, 0, 0},  // 30
    {"F3DLX 1.23", GBIFamily::F3DEX, 1, 0, 0, 0, 0},  // 31
    {"F3DLX 1.23 (Variant)", GBIFamily::F3DEX, 1, 0, 0, 0, 0},  // 32
    {"F3DLX 1.23.Rej", GBIFamily::F3DEX, 1, 0, 1, 0, 0},  // 33
    {"F3DLX 1.23.Rej (Variant)", GBIFamily::F3DEX, 1, 0, 1, 0, 0},  // 34
    {"F3DLP 1.23.Rej", GBIFamily::F3DEX, 1, 0, 1, 0, 0},  // 35
    {"F3DTEX/A 1.23", GBIFamily::None, 0, 0, 0, 0, 0},  // 36
    {"F3DEX.NoN 0.96", GBIFamily::F3DEX, 0, 1, 0, 0, 0},  // 37
    {"F3DEX.NoN 1.00", GBIFamily::F3DEX, 0, 1, 0, 0, 0},  // 38
    {"F3DLX.NoN 1.00", GBIFamily::F3DEX, 1, 1, 0, 0, 0},  // 39
    {"F3DEX.NoN 1.21", GBIFamily::F3DEX, 0, 1, 0, 0, 0},  // 40
    {"F3DEX.NoN 1.21 (Variant)", GBIFamily::F3DEX, 0, 1, 0, 0, 0},  // 41
    {"F3DLX.NoN 1.21", GBIFamily::F3DEX, 1, 1, 0, 0, 0},  // 42
    {"F3DEX.NoN 1.22", GBIFamily::F3DEX, 0, 1, 0, 0, 0},  // 43
    {"F3DEX.NoN 1.22 (Variant)", GBIFamily::F3DEX, 0, 1, 0, 0, 0},  // 44
    {"F3DEX.NoN 1.23", GBIFamily::F3DEX, 0, 1, 0, 0, 0},  // 45
    {"F3DEX.NoN 1.23 (Variant)", GBIFamily::F3DEX, 0, 1, 0, 0, 0},  // 46
    {"F3DLX.NoN 1.23", GBIFamily::F3DEX, 1, 1, 0, 0, 0},  // 47
    {"F3DLX.NoN 1.23 (Variant)", GBIFamily::F3DEX, 1, 1, 0, 0, 0},  // 48
    {"F3DEX2.fifo 2.03", GBIFamily::F3DEX2, 0, 0, 0, 0, 0},  // 49
    {"F3DLX2.fifo 2.03.Rej", GBIFamily::F3DEX2, 1, 0, 1, 0, 0},  // 50
    {"F3DFLX2.fifo 2.03F.ReJ", GBIFamily::None, 1, 0, 1, 0, 0},  // 51
    {"F3DEX2.fifo 2.04", GBIFamily::F3DEX2, 0, 0, 0, 0, 0},  // 52
    {"F3DEX2.fifo 2.04H", GBIFamily::F3DEX2, 0, 0, 0, 1, 0},  // 53
    {"F3DEX2.fifo 2.05", GBIFamily::F3DEX2, 0, 0, 0, 0, 0},  // 54
    {"F3DEX2.fifo 2.05.Rej", GBIFamily::F3DEX2, 0, 0, 1, 0, 0},  // 55
    {"F3DLX2.fifo 2.05.Rej", GBIFamily::F3DEX2, 1, 0, 1, 0, 0},  // 56
    {"F3DAM2.fifo 2.05", GBIFamily::None, 0, 0, 0, 0, 0},  // 57
    {"F3DEX2.fifo 2.06", GBIFamily::F3DEX2, 0, 0, 0, 0, 0},  // 58
    {"F3DEX2.fifo 2.06.Rej", GBIFamily::F3DEX2, 0, 0, 1, 0, 0},  // 59
    {"F3DLX2.fifo 2.06.Rej", GBIFamily::F3DEX2, 1, 0, 1, 0, 0},  // 60
    {"F3DEX2.fifo 2.07", GBIFamily::F3DEX2, 0, 0, 0, 0, 0},  // 61
    {"F3DEX2.fifo 2.08", GBIFamily::F3DEX2, 0, 0, 0, 0, 0},  // 62
    {"F3DEX2.fifo 2.08.Rej", GBIFamily::F3DEX2, 0, 0, 1, 0, 0},  // 63
    {"F3DLX2.fifo 2.08.Rej", GBIFamily::F3DEX2, 1, 0, 1, 0, 0},  // 64
    {"F3DEX2.fifo 2.08 (Title Variant)", GBIFamily::None, 0, 0, 0, 0, 0},  // 65
    {"F3DEX2.fifo 2.08 (POSLIGHT)", GBIFamily::F3DEX2, 0, 0, 0, 0, 1},  // 66
    {"F3DEX2.xbus 2.05", GBIFamily::F3DEX2, 0, 0, 0, 0, 0},  // 67
    {"F3DEX2.xbus 2.07", GBIFamily::F3DEX2, 0, 0, 0, 0, 0},  // 68
    {"F3DLX2.xbus 2.07.Rej", GBIFamily::F3DEX2, 1, 0, 1, 0, 0},  // 69
    {"F3DEX2.xbus 2.08", GBIFamily::F3DEX2, 0, 0, 0, 0, 0},  // 70
    {"F3DLX2.xbus 2.08.Rej", GBIFamily::F3DEX2, 1, 0, 1, 0, 0},  // 71
    {"F3DEX2.NoN.fifo 2.03", GBIFamily::F3DEX2, 0, 1, 0, 0, 0},  // 72
    {"F3DEX2.NoN.fifo 2.04", GBIFamily::F3DEX2, 0, 1, 0, 0, 0},  // 73
    {"F3DEX2.NoN.fifo 2.05", GBIFamily::F3DEX2, 0, 1, 0, 0, 0},  // 74
    {"F3DEX2.NoN.fifo 2.05 (Acclaim)", GBIFamily::None, 0, 1, 0, 0, 0},  // 75
    {"F3DEX2.NoN.fifo 2.06", GBIFamily::F3DEX2, 0, 1, 0, 0, 0},  // 76
    {"F3DEX2.NoN.fifo 2.07", GBIFamily::F3DEX2, 0, 1, 0, 0, 0},  // 77
    {"F3DEX2.NoN.fifo 2.08", GBIFamily::F3DEX2, 0, 1, 0, 0, 0},  // 78
    {"F3DEX2.NoN.fifo 2.08H", GBIFamily::F3DEX2, 0, 1, 0, 1, 0},  // 79
    {"F3DEX2.NoN.xbus 2.06", GBIFamily::F3DEX2, 0, 1, 0, 0, 0},  // 80
    {"F3DEX2.NoN.xbus 2.08", GBIFamily::F3DEX2, 0, 1, 0, 0, 0},  // 81
    {"F3DZEX2.NoN.fifo 2.06H", GBIFamily::F3DZEX2, 0, 1, 0, 0, 0},  // 82
    {"F3DZEX2.NoN.fifo 2.08I", GBIFamily::F3DZEX2, 0, 1, 0, 0, 1},  // 83
    {"F3DZEX2.NoN.fifo 2.08J", GBIFamily::F3DZEX2, 0, 1, 0, 0, 1},  // 84
    {"2.0H, 02-12-97 (S2D)", GBIFamily::None, 0, 0, 0, 0, 0},  // 85
    {"2.0H, 02-12-97 (S2D Variant)", GBIFamily::None, 0, 0, 0, 0, 0},  // 86
    {"2.0H, 02-12-97 (S2D.fifo)", GBIFamily::None, 0, 0, 0, 0, 0},  // 87
    {"2.0H, 02-12-97 (S2D.fifo Variant)", GBIFamily::None, 0, 0, 0, 0, 0},  // 88
    {"S2DEX 1.03", GBIFamily::S2DEX, 0, 0, 0, 0, 0},  // 89
    {"S2DEX 1.05", GBIFamily::S2DEX, 0, 0, 0, 0, 0},  // 90
    {"S2DEX 1.06", GBIFamily::S2DEX, 0, 0, 0, 0, 0},  // 91
    {"S2DEX 1.07", GBIFamily::S2DEX, 0, 0, 0, 0, 0},  // 92
    {"S2DEX2.fifo 2.04", GBIFamily::S2DEX2, 0, 0, 0, 0, 0},  // 93
    {"S2DEX2.fifo 2.05", GBIFamily::S2DEX2, 0, 0, 0, 0, 0},  // 94
    {"S2DEX2.fifo 2.05 [Safe]", GBIFamily::S2DEX2, 0, 0, 0, 0, 0},  // 95
    {"S2DEX2.fifo 2.06", GBIFamily::S2DEX2, 0, 0, 0, 0, 0},  // 96
    {"S2DEX2.fifo 2.07", GBIFamily::S2DEX2, 0, 0, 0, 0, 0},  // 97
    {"S2DEX2.fifo 2.08", GBIFamily::S2DEX2, 0, 0, 0, 0, 0},  // 98
    {"S2DEX2.xbus 2.06", GBIFamily::S2DEX2, 0, 0, 0, 0, 0},  // 99
    {"S2DEX2.xbus 2.08", GBIFamily::S2DEX2, 0, 0, 0, 0, 0},  // 100
    {"2.0D, 04-01-96 (L3D Blast Corps)", GBIFamily::None, 0, 0, 0, 0, 0},  // 101
    {"L3DEX 1.00", GBIFamily::None, 0, 0, 0, 0, 0},  // 102
    {"L3DEX 1.21", GBIFamily::None, 0, 0, 0, 0, 0},  // 103
    {"L3DEX 1.23", GBIFamily::None, 0, 0, 0, 0, 0},  // 104
    {"L3DEX 1.23 (Variant)", GBIFamily::None, 0, 0, 0, 0, 0},  // 105
    {"L3DEX2.fifo 2.05", GBIFamily::L3DEX2, 0, 0, 0, 0, 0},  // 106
    {"L3DEX2.fifo 2.05 (Acclaim)", GBIFamily::None, 0, 0, 0, 0, 0},  // 107
    {"L3DEX2.fifo 2.08", GBIFamily::L3DEX2, 0, 0, 0, 0, 0},  // 108
    {"ZSortp 0.33", GBIFamily::None, 0, 0, 0, 0, 0},  // 109
};

namespace {

using Candidates = std::vector<const GBIDatabaseEntry *>;

Candidates entries(std::initializer_list<uint32_t> indices) {
    Candidates out;
    for (uint32_t i : indices) {
        // The index must be below GBIDatabaseSize, as the array access checks nothing. The order
        // given is kept and matters for text rows: when several candidates are shared with the
        // data row, identification ends up with the last one listed.
        out.push_back(&GBIDatabase[i]);
    }
    return out;
}

}  // namespace

// The rows for the code segment: the length of the prefix to hash, its 64-bit XXH3 hash and the
// entries it may belong to. A row can name several entries because different microcodes can share
// the same text; the data table then narrows the choice. Text 0x1390 and data 0x420, for instance,
// both list entry 62 and nothing else, so together they give "F3DEX2.fifo 2.08". The rows may
// stand in any order here, since GBIManager sorts them by size before use.
std::vector<GBISegmentHash> &GBITextHashes() {
    // Built on the first call and kept until the program ends, so a manager constructed during
    // static initialisation still finds the table complete. The longest prefix is 0x18C0 bytes,
    // and findRow hashes up to the longest row even after a shorter one has matched, so that many
    // bytes from the text address have to be readable. A placeholder row never counts as a match:
    // its candidates take effect only once it holds a real hash.
    static std::vector<GBISegmentHash> rows = {
        // F3D
        {0x1408, 0x9C0926F5E466BE70ull, entries({0})},
        {0x1400, 0x34EAA6E921BCF1B2ull, entries({1, 2, 3})},
        {0x13F8, 0x7D8EB8BDCAE7DF81ull, entries({13, 5, 11})},
        // F3DEX
        {0x13A0, 0x2DAE911B08F94FCFull, entries({20, 22})},
        {0x1430, 0x454B7C0482C64F7Full, entries({40, 43, 46})},
        // F3DEX2 and F3DZEX2
        {0x1390, 0xCF55FAE288BFE48Dull, entries({62})},
        // S2D
        {0xEA0, GBIPlaceholderHash, entries({85})},
        // S2DEX
        {0x17E0, GBIPlaceholderHash, entries({89})},
        // S2DEX2
        {0x18C0, 0x7F6DEA6A33FF67BDull, entries({94, 96, 97})},
        // L3D and L3DEX
        {0xF68, GBIPlaceholderHash, entries({101})},
        // L3DEX2
        {0x1190, GBIPlaceholderHash, entries({106})},
        // ZSortp
        {0x10B0, GBIPlaceholderHash, entries({109})},
    };
    // Returned by reference on purpose: the default GBIManager sorts this very vector and keeps
    // its address. With a copy the sort would be lost, and findRow relies on ascending sizes.
    return rows;
}

// The counterpart for the data segment, with the same row layout. Sizes repeat here: four rows
// have size 0x800. That works because findRow computes one digest per size and compares it with
// each row of that size. The two placeholder rows among them print the same digest, once each,
// whenever an identification runs, even if another row matches.
std::vector<GBISegmentHash> &GBIDataHashes() {
    // The longest prefix here is 0xFC0 bytes, so every identification reads that far from the data
    // address, also for a microcode whose own row is shorter. A larger row in this table extends
    // that reach for all microcodes.
    static std::vector<GBISegmentHash> rows = {
        // F3D
        {0x800, 0xEEB10D73400213B3ull, entries({0})},
        {0x800, 0x276AC049785A7E70ull, entries({12, 4})},
        // F3DEX
        {0x800, GBIPlaceholderHash, entries({18})},
        // F3DEX2 and F3DZEX2
        {0x420, 0x3D4CAB9C82AD3772ull, entries({62})},
        // S2D
        {0xFC0, 0xDC8A6B7535C3EC67ull, entries({85, 86})},
        // S2DEX
        {0x3C0, GBIPlaceholderHash, entries({89})},
        // S2DEX2
        {0x390, GBIPlaceholderHash, entries({93})},
        // L3D and L3DEX
        {0x800, GBIPlaceholderHash, entries({101})},
        // L3DEX2
        {0x3F0, GBIPlaceholderHash, entries({106})},
        // ZSortp
        {0x400, 0x8F5D64011662220Cull, entries({109})},
    };
    // The same single vector on each call, shared by all managers built without tables of their
    // own. For a microcode to be recognised its index has to appear in a row of this table and in
    // one of GBITextHashes: two rows that both match but share no entry still end in a null
    // descriptor. Adding a microcode therefore means a database entry, a text row and a data row,
    // or its index added to existing rows whose hashes it shares.
    return rows;
}

}  // namespace DLR
