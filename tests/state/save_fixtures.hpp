/*
 * Gives the save tests their file access: building fixture paths, reading and writing whole files
 * as bytes, and parsing text files of expected values. Failures are not reported by the helpers,
 * so a file that cannot be opened reads as empty.
 */
#pragma once
// Shared helpers of the save-file tests: fixture bytes and the values another runtime read back.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fl::test {

inline std::string savefile_fixture(const std::string& name) {
    return std::string(FARELINE_TEST_DATA) + "/savefile/" + name;
}

inline std::vector<std::uint8_t> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Stream buffer iterators take every byte as it is, whereas formatted reading would skip
    // whitespace bytes.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// "name=2" or "name=[1,0,1]" per line, booleans as 0/1; member order kept.
inline std::vector<std::pair<std::string, std::vector<int>>> read_expected(
    const std::string& path) {
    std::vector<std::pair<std::string, std::vector<int>>> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const auto eq = line.find('=');
        // Lines without an equals sign, such as blank ones, are skipped.
        if (eq == std::string::npos) continue;
        std::string value = line.substr(eq + 1);
        // Turning the punctuation into spaces lets one loop read both forms: "[1,0,1]" yields 1,
        // 0, 1, and "[]" yields an empty list.
        for (char& c : value)
            if (c == '[' || c == ']' || c == ',') c = ' ';
        std::istringstream numbers(value);
        std::vector<int> v;
        for (int n; numbers >> n;) v.push_back(n);
        out.emplace_back(line.substr(0, eq), v);
    }
    return out;
}

}  // namespace fl::test
