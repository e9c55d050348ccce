/*
 * Reads and writes whole files at one go, in binary mode so that line endings stay as they are.
 * The readers give nullopt for a file that cannot be opened, and an empty value for an empty one.
 */
#include "app/hsctool/module_file.h"

#include <fstream>
#include <iterator>

namespace hsctool {

std::optional<std::vector<std::uint8_t>> ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::vector<char> raw((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) return std::nullopt;
    // Converting to unsigned restores the byte's value: where char is signed, 0xFF is read as -1
    // and becomes 255.
    return std::vector<std::uint8_t>(raw.begin(), raw.end());
}

std::optional<std::string> ReadText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    // The extra parentheses keep this from being parsed as a function declaration.
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) return std::nullopt;
    return text;
}

bool WriteBytes(const std::string& path, std::span<const std::uint8_t> bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

}  // namespace hsctool
