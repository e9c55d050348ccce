// Reading and writing whole files.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace hsctool {

// An empty file gives an empty vector, not nullopt.
std::optional<std::vector<std::uint8_t>> ReadBytes(const std::string& path);
std::optional<std::string> ReadText(const std::string& path);
// What an existing file held before is replaced.
bool WriteBytes(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace hsctool
