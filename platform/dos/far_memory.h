// Bytes outside the program's segment, reached through FS (compiled code
// never uses FS; it is loaded at each access).
#pragma once

#include <cstdint>

namespace hw::dos {

inline std::uint8_t ReadFarByte(std::uint16_t segment, std::uint16_t offset) {
    std::uint8_t value;
    asm volatile("movw %w[segment], %%fs\n\tmovb %%fs:(%[offset]), %[value]"
                 : [value] "=q"(value)
                 : [segment] "r"(segment), [offset] "r"(static_cast<std::uint32_t>(offset))
                 : "memory");
    return value;
}

inline void WriteFarByte(std::uint16_t segment, std::uint16_t offset, std::uint8_t value) {
    asm volatile("movw %w[segment], %%fs\n\tmovb %[value], %%fs:(%[offset])"
                 :
                 : [segment] "r"(segment), [offset] "r"(static_cast<std::uint32_t>(offset)),
                   [value] "q"(value)
                 : "memory");
}

}  // namespace hw::dos
