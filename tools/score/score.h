// The music's text score and the HSC-Tracker module it builds into.
//
// A score is plain text that a person reads and edits. ';' starts a comment.
// Sections, in any order:
//
//   instrument N [name]     record N (0-127): named register settings or raw
//                           bytes (instrument_text.h); records not defined
//                           stay zero
//   order 0 1 2 jump 1 end  the order list: pattern numbers, "jump P" (go to
//                           song position P), "end" (FFh), "$xx" any byte;
//                           may span several order lines; unlisted positions
//                           up to 50 are 0
//   pattern N               followed by exactly 64 row lines (pattern_text.h);
//                           patterns are numbered from 0 without gaps, and
//                           their count sets the module size
//                           (formats/hsc_layout.h)
//   trailing 00             bytes after the last pattern
//
// Build turns a score into module bytes; Dump turns any module back into a
// score that builds to the same bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace score {

struct BuildResult {
    std::vector<std::uint8_t> module;  // empty on error
    std::string error;                 // what is wrong, on error
    int line = 0;                      // where, counted from 1
    int column = 0;
};

BuildResult Build(std::string_view scoreText);

// Input shorter than the instrument table and order list gives a score of
// one comment, which does not build.
std::string Dump(std::span<const std::uint8_t> module);

// The module's order list as Dump writes it, after "order": pattern
// numbers, "jump P", "end", "$xx" for other bytes, without the zero fill
// that follows the last mark or jump. The module holds at least the
// instrument table and the order list.
std::string OrderWords(std::span<const std::uint8_t> module);

}  // namespace score
