// The picture as a grid of code page 437 characters, 80 x 25, addressed by
// row and column counted from 1 at the top left.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "tools/picture/repertoire.h"

namespace picture {

struct Screen {
    static constexpr int kColumns = 80;
    static constexpr int kRows = 25;

    std::array<std::uint8_t, kColumns * kRows> cells{};

    constexpr Screen() { cells.fill(cp437::kBlank); }

    constexpr std::uint8_t& At(int row, int column) { return cells[Index(row, column)]; }
    constexpr std::uint8_t At(int row, int column) const { return cells[Index(row, column)]; }

private:
    static constexpr std::size_t Index(int row, int column) {
        return static_cast<std::size_t>((row - 1) * kColumns + (column - 1));
    }
};

}  // namespace picture
