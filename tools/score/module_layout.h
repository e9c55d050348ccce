// Where things lie in an HSC-Tracker module: 128 instrument records, the
// order list, then patterns of 64 rows x 9 channels x (note, effect).
#pragma once

#include <cstddef>
#include <cstdint>

namespace score {

struct Layout {
    static constexpr std::size_t kInstruments = 128;
    static constexpr std::size_t kRecordSize = 12;
    static constexpr std::size_t kOrderOffset = kInstruments * kRecordSize;  // 600h
    static constexpr std::size_t kOrderLength = 51;
    static constexpr std::size_t kPatternOffset = kOrderOffset + kOrderLength;  // 633h
    static constexpr std::size_t kRows = 64;
    static constexpr std::size_t kChannels = 9;
    static constexpr std::size_t kCellSize = 2;
    static constexpr std::size_t kRowSize = kChannels * kCellSize;
    static constexpr std::size_t kPatternSize = kRows * kRowSize;  // 480h
    static constexpr std::size_t kMaxPatterns = 50;

    static constexpr std::size_t ModuleSize(std::size_t patterns) {
        return kPatternOffset + patterns * kPatternSize;
    }
    static constexpr std::size_t CellOffset(std::size_t pattern, std::size_t row,
                                            std::size_t channel) {
        return kPatternOffset + pattern * kPatternSize + row * kRowSize +
               channel * kCellSize;
    }
};

// Order-list bytes: below 80h a pattern, 80h-B1h a jump, from B2h the end.
struct OrderByte {
    static constexpr std::uint8_t kJump = 0x80;
    static constexpr std::uint8_t kLastJump = 0xB1;
    static constexpr std::uint8_t kEnd = 0xFF;
};

// Note bytes: 0 none, 1-96 the notes C-0..B-7, 7Fh key off, from 80h an
// instrument change (instrument number in the effect byte).
struct NoteByte {
    static constexpr std::uint8_t kNone = 0x00;
    static constexpr std::uint8_t kFirstNote = 0x01;
    static constexpr std::uint8_t kLastNote = 96;
    static constexpr std::uint8_t kKeyOff = 0x7F;
    static constexpr std::uint8_t kInstrument = 0x80;
};

}  // namespace score
