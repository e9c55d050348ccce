// hw.h on a real-mode PC: handlers on interrupt vectors. interrupt_entry.S
// has one entry stub per slot; a slot holds the C++ handler its stub calls.
#include <array>

#include "platform/hw.h"

extern "C" {
extern hw::InterruptHandler qvn_slot_handlers[];
extern const char qvn_interrupt_stubs[];
}

namespace hw {
namespace {

constexpr std::size_t kSlots = 8;          // as interrupt_entry.S has stubs
constexpr std::uint16_t kStubBytes = 8;    // one stub's size there

// The vector each slot serves, plus 1 (0: free).
std::array<std::uint16_t, kSlots> slotVectors;

}  // namespace

FarPtr HandlerEntry(std::uint8_t vector, InterruptHandler handler) {
    const std::uint16_t key = static_cast<std::uint16_t>(vector + 1);
    std::size_t slot = 0;
    while (slot + 1 < kSlots && slotVectors[slot] != 0 && slotVectors[slot] != key) ++slot;
    slotVectors[slot] = key;
    qvn_slot_handlers[slot] = handler;
    const auto stubs = static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(qvn_interrupt_stubs));
    return {static_cast<std::uint16_t>(stubs + kStubBytes * slot), ImageSegment()};
}

}  // namespace hw
