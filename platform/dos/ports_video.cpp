// hw.h on a real-mode PC: port I/O, the text video memory at B800h and the
// program's far data.
// Compiled code keeps DS = ES = the program's segment.
#include "platform/dos/far_memory.h"
#include "platform/hw.h"

namespace hw {

using formats::PortNumber;

std::uint8_t In(Port port) {
    std::uint8_t value;
    asm volatile("inb %w1, %0" : "=a"(value) : "Nd"(PortNumber(port)));
    return value;
}

void Out(Port port, std::uint8_t value) {
    asm volatile("outb %0, %w1" : : "a"(value), "Nd"(PortNumber(port)));
}

std::uint8_t PollWhile(Port port, std::uint8_t mask, std::uint8_t equals) {
    std::uint8_t value;
    asm volatile(
        "1:\n\t"
        "inb %w[port], %[value]\n\t"
        "movb %[value], %%ah\n\t"
        "andb %[mask], %%ah\n\t"
        "cmpb %[equals], %%ah\n\t"
        "je 1b"
        : [value] "=&a"(value)
        : [port] "d"(PortNumber(port)), [mask] "q"(mask), [equals] "q"(equals)
        : "cc");
    return value;
}

std::uint8_t ReadVideo(std::uint16_t offset) { return dos::ReadFarByte(kTextSegment, offset); }

void WriteVideo(std::uint16_t offset, std::uint8_t value) { dos::WriteFarByte(kTextSegment, offset, value); }

// From the last byte back: each text cell gets its attribute before its
// character, so that while the copy runs a new character never shows in the
// colours of the cell it replaces.
void CopyToVideo(std::uint16_t offset, std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return;
    const std::uint8_t* from = bytes.data() + bytes.size() - 1;
    std::uint32_t to = offset + bytes.size() - 1;
    std::uint32_t count = bytes.size();
    asm volatile("push %%es\n\tmovw %w[segment], %%es\n\tstd\n\trep movsb\n\tcld\n\tpop %%es"
                 : "+S"(from), "+D"(to), "+c"(count)
                 : [segment] "r"(kTextSegment)
                 : "memory");
}

void CopyFromVideo(std::uint16_t offset, std::span<std::uint8_t> bytes) {
    std::uint32_t from = offset;
    std::uint8_t* to = bytes.data();
    std::uint32_t count = bytes.size();
    asm volatile("push %%ds\n\tmovw %w[segment], %%ds\n\trep movsb\n\tpop %%ds"
                 : "+S"(from), "+D"(to), "+c"(count)
                 : [segment] "r"(kTextSegment)
                 : "memory");
}

// The address normalised first, so that the copy stays within the segment.
void CopyFromFar(FarPtr from, std::uint16_t offset, std::span<std::uint8_t> to) {
    const std::uint32_t at = std::uint32_t{from.offset} + offset;
    std::uint32_t source = at & 0xF;
    std::uint8_t* destination = to.data();
    std::uint32_t count = to.size();
    asm volatile("push %%ds\n\tmovw %w[segment], %%ds\n\trep movsb\n\tpop %%ds"
                 : "+S"(source), "+D"(destination), "+c"(count)
                 : [segment] "r"(static_cast<std::uint16_t>(from.segment + (at >> 4)))
                 : "memory");
}

FarPtr FarAddress(std::span<const std::uint8_t> bytes) {
    return {static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(bytes.data())), ImageSegment()};
}

void DisableInterrupts() { asm volatile("cli" ::: "memory"); }
void EnableInterrupts() { asm volatile("sti" ::: "memory"); }

}  // namespace hw
