// The BIOS keyboard buffer: a ring of 16 key words (scan code high,
// character low) at 40h:1Eh. Head and tail equal means empty, so it holds
// at most 15 words; a key that finds it full is dropped (the BIOS beeps).
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace sim {

class KeyboardBuffer {
public:
    static constexpr int kSlots = 16;
    static constexpr int kCapacity = kSlots - 1;

    // False when the buffer was full and the word is dropped.
    bool Put(std::uint16_t word) {
        const int next = (tail_ + 1) % kSlots;
        if (next == head_) return false;
        slots_[tail_] = word;
        tail_ = next;
        return true;
    }
    std::optional<std::uint16_t> Peek() const {
        if (head_ == tail_) return std::nullopt;
        return slots_[head_];
    }
    std::optional<std::uint16_t> Take() {
        const auto word = Peek();
        if (word) head_ = (head_ + 1) % kSlots;
        return word;
    }
    void Clear() { head_ = tail_; }
    int Count() const { return (tail_ - head_ + kSlots) % kSlots; }

private:
    std::array<std::uint16_t, kSlots> slots_{};
    int head_ = 0;
    int tail_ = 0;
};

}  // namespace sim
