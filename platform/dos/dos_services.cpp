// hw.h on a real-mode PC: DOS (int 21h) services, the command tail copied
// by the start-up code, the stacks and the program's segment.
#include "platform/hw.h"

// Filled by start.S from PSP 80h before anything else runs.
extern "C" {
std::uint8_t qvn_command_tail_length;
char qvn_command_tail[127];
// From the linker script and interrupt_entry.S.
extern char __stack_bottom[];
extern char qvn_handler_stack[];
extern char qvn_handler_stack_top[];
}

namespace hw {
namespace {

// DOS functions (int 21h, AH).
enum DosFunction : std::uint16_t {
    kCharacterOutput = 0x02,
    kSetVector = 0x25,
    kGetVector = 0x35,
    kTerminate = 0x4C,
};

constexpr std::uint16_t DosAx(DosFunction function, std::uint8_t al) {
    return static_cast<std::uint16_t>(function << 8 | al);
}

std::uint32_t Address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

}  // namespace

std::uint16_t ImageSegment() {
    std::uint16_t segment;
    asm("movw %%cs, %0" : "=r"(segment));
    return segment;
}

FarPtr CodeAddress(const void* returnAddress) {
    return {static_cast<std::uint16_t>(Address(returnAddress)), ImageSegment()};
}

FarPtr GetVector(std::uint8_t vector) {
    std::uint16_t ax = DosAx(kGetVector, vector);
    std::uint16_t offset;
    std::uint16_t segment;
    asm volatile("push %%es\n\tint $0x21\n\tmovw %%es, %w[segment]\n\tpop %%es"
                 : "+a"(ax), "=b"(offset), [segment] "=r"(segment)
                 :
                 : "cc", "memory");
    return {offset, segment};
}

void SetVector(std::uint8_t vector, FarPtr entry) {
    std::uint16_t ax = DosAx(kSetVector, vector);
    asm volatile("push %%ds\n\tmovw %w[segment], %%ds\n\tint $0x21\n\tpop %%ds"
                 : "+a"(ax)
                 : "d"(entry.offset), [segment] "r"(entry.segment)
                 : "cc", "memory");
}

std::string_view CommandTail() { return {qvn_command_tail, qvn_command_tail_length}; }

void DosWriteChar(char c) {
    std::uint16_t ax = DosAx(kCharacterOutput, 0);
    asm volatile("int $0x21" : "+a"(ax) : "d"(static_cast<std::uint16_t>(static_cast<std::uint8_t>(c)))
                 : "cc", "memory");
}

std::uint16_t StackFree() {
    std::uint32_t sp;
    asm volatile("movl %%esp, %0" : "=r"(sp));
    // A handler runs on the handler stack, the program on its own.
    const std::uint32_t handlerBottom = Address(qvn_handler_stack);
    if (sp >= handlerBottom && sp <= Address(qvn_handler_stack_top)) {
        return static_cast<std::uint16_t>(sp - handlerBottom);
    }
    const std::uint32_t bottom = Address(__stack_bottom);
    return static_cast<std::uint16_t>(sp > bottom ? sp - bottom : 0);
}

void EndProgram(std::uint8_t exitCode) {
    asm volatile("int $0x21" : : "a"(DosAx(kTerminate, exitCode)) : "memory");
    __builtin_unreachable();
}

}  // namespace hw
