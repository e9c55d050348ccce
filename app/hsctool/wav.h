// A WAV file of 16-bit mono samples.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace hsctool {

// False when the file cannot be written.
bool WriteWav(const std::string& path, std::span<const std::int16_t> samples, int sampleRate);

}  // namespace hsctool
