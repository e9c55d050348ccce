// The VGA DAC (registers drawn in formats/vga_registers.h): 256 colour
// entries of three 6-bit components behind an index and a data register.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "formats/vga_registers.h"
#include "sim/types.h"

namespace sim {

class Dac {
public:
    static constexpr int kEntries = formats::kDacEntries;
    static constexpr int kComponents = formats::kDacComponents;

    static constexpr std::uint8_t Component(std::uint8_t data) { return formats::DacComponent().Get(data); }

    // An entry that took a new colour on a data write.
    struct Change {
        std::uint8_t entry = 0;
        DacColor color;
    };

    void WriteReadIndex(std::uint8_t index);   // 3C7h
    void WriteWriteIndex(std::uint8_t index);  // 3C8h
    std::uint8_t ReadState() const;            // 3C7h
    std::uint8_t ReadWriteIndex() const;       // 3C8h
    // 3C9h write: the entry that changed, if this write completed one and
    // its colour is not the one it held.
    std::optional<Change> WriteData(std::uint8_t value) {
        latch_[step_] = Component(value);
        if (++step_ < kComponents) return std::nullopt;
        step_ = 0;
        const std::uint8_t entry = writeIndex_++;
        const DacColor color{latch_[0], latch_[1], latch_[2]};
        if (entries_[entry] == color) return std::nullopt;
        entries_[entry] = color;
        return Change{entry, color};
    }
    std::uint8_t ReadData();  // 3C9h read
    // The next data write is the third of an entry.
    bool NextWriteCompletes() const { return step_ == kComponents - 1; }

    DacColor Entry(std::uint8_t entry) const { return entries_[entry]; }
    void SetEntry(std::uint8_t entry, DacColor color) { entries_[entry] = color; }
    const std::array<DacColor, kEntries>& Entries() const { return entries_; }

private:
    std::array<DacColor, kEntries> entries_{};
    std::array<std::uint8_t, kComponents> latch_{};
    std::uint8_t writeIndex_ = 0;
    std::uint8_t readIndex_ = 0;
    std::uint8_t step_ = 0;  // component the next data access is for
    std::uint8_t state_ = formats::kDacStateWrite;
};

}  // namespace sim
