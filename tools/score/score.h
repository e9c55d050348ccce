// The music's text score and the HSC-Tracker module it builds into.
//
// A score is plain text that a person reads and edits: instruments as named
// register sets, an order list, and patterns of 64 rows with note,
// instrument and effect per channel. Build turns it into module bytes; Dump
// turns any module back into a score that builds to the same bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace score {

struct BuildResult {
    std::vector<std::uint8_t> module;  // empty on error
    std::string error;                 // "line N: ..." on error
};

BuildResult Build(std::string_view scoreText);
std::string Dump(std::span<const std::uint8_t> module);

}  // namespace score
