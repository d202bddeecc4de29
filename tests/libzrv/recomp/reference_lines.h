/*
 * Loads a program's expected results from a text file into one record per line, and formats 64-bit
 * values so that mismatches print as hex strings.
 */
#pragma once
// Lines printed by the reference programs: a name and hexadecimal values.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zrv::test {

struct ReferenceLine {
    // Counted from 1, so a failed check can point at the line in the data file.
    int number = 0;
    std::string name;
    std::vector<uint64_t> values;
};

inline std::string reference_data_path(const std::string& program) {
    return std::string(ZRV_TEST_DATA_DIR) + "/recomp/" + program + ".txt";
}

inline std::vector<ReferenceLine> read_reference_lines(const std::string& program) {
    std::vector<ReferenceLine> lines;
    std::ifstream in(reference_data_path(program));
    // ASSERT_TRUE needs a void function, so a missing file only records a failure here and the
    // result is empty; callers check the count.
    EXPECT_TRUE(in.good()) << "missing " << reference_data_path(program);
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        ++number;
        std::istringstream fields(text);
        ReferenceLine line;
        line.number = number;
        fields >> line.name;
        std::string hex;
        while (fields >> hex) {
            // Base 16 takes digits with or without 0x; a field that starts with no hex digit
            // throws.
            line.values.push_back(std::stoull(hex, nullptr, 16));
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

inline std::string hex64(uint64_t v) {
    char buf[24];
    // Zero-padded to 16 digits, so 0x300 gives 0000000000000300.
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

}  // namespace zrv::test
