/*
 * Handles the index registers and data reads, which step through an entry's three components and
 * then move to the next entry.
 */
#include "dac.h"

namespace sim {
namespace {

std::uint8_t ComponentOf(DacColor c, int step) {
    return step == 0 ? c.Red : step == 1 ? c.Green : c.Blue;
}

}  // namespace

void Dac::WriteReadIndex(std::uint8_t index) {
    readIndex_ = index;
    // Reads and writes share step_, so setting either index abandons a partly transferred entry.
    step_ = 0;
    state_ = formats::kDacStateRead;
}

void Dac::WriteWriteIndex(std::uint8_t index) {
    writeIndex_ = index;
    step_ = 0;
    state_ = formats::kDacStateWrite;
}

std::uint8_t Dac::ReadState() const { return state_; }

std::uint8_t Dac::ReadWriteIndex() const { return writeIndex_; }

std::uint8_t Dac::ReadData() {
    const std::uint8_t value = ComponentOf(entries_[readIndex_], step_);
    if (++step_ == kComponents) {
        step_ = 0;
        // The 8-bit index wraps from 255 to 0.
        ++readIndex_;
    }
    return value;
}

}  // namespace sim
