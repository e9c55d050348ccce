/*
 * Writes one OPL2 register at a time, using reads of the index port as the delay after each
 * access.
 */
#include "platform/music/opl2.h"

#include "platform/hw.h"

namespace platform::opl2 {
namespace {

void Settle(int reads) {
    for (int i = 0; i < reads; ++i) hw::In(hw::Port::OplIndex);
}

}  // namespace

void Write(std::uint8_t reg, std::uint8_t value) {
    hw::Out(hw::Port::OplIndex, reg);
    Settle(kReadsAfterIndex);
    hw::Out(hw::Port::OplData, value);
    Settle(kReadsAfterData);
}

}  // namespace platform::opl2
