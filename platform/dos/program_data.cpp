// hw.h on a real-mode PC: the program's data, which DOS loaded after the
// image and the start-up code moved above it (formats/program_image.h);
// unpacked here into the BSS and the far block's segment.
#include "formats/program_image.h"
#include "platform/hw.h"
#include "platform/packed/unpack.h"

extern "C" {
// The BSS the linker script keeps for the data in the program's segment.
extern std::uint8_t qvn_program_data[];
}

namespace hw {
namespace {

// The moved data at FS:0 on, and the bytes a stream unpacks into at GS:base
// on: FS and GS are loaded once for the whole unpacking (compiled code never
// uses them), so that each access is one instruction.
struct MovedData {
    std::uint8_t operator[](unsigned at) const {
        std::uint8_t byte;
        asm volatile("movb %%fs:(%1), %0" : "=q"(byte) : "r"(at) : "memory");
        return byte;
    }
};

struct Destination {
    unsigned base;
    std::uint8_t operator[](unsigned at) const {
        std::uint8_t byte;
        asm volatile("movb %%gs:(%1), %0" : "=q"(byte) : "r"(base + at) : "memory");
        return byte;
    }
    void Put(unsigned at, std::uint8_t byte) const {
        asm volatile("movb %0, %%gs:(%1)" : : "q"(byte), "r"(base + at) : "memory");
    }
};

void LoadSegments(std::uint16_t data, std::uint16_t destination) {
    asm volatile("movw %w0, %%fs\n\tmovw %w1, %%gs" : : "r"(data), "r"(destination) : "memory");
}

std::uint16_t programDataBytes;
std::uint16_t farDataSegment;

}  // namespace

std::span<const std::uint8_t> ProgramData() { return {qvn_program_data, programDataBytes}; }
FarPtr ProgramFarData() { return {0, farDataSegment}; }

}  // namespace hw

// Called by start.S once the BSS is cleared: `dataSegment` holds the moved
// program data, `farSegment` starts the far block's paragraphs.
extern "C" void qvn_unpack_program_data(std::uint16_t dataSegment, std::uint16_t farSegment) {
    using namespace hw;
    const MovedData data;
    LoadSegments(dataSegment, ImageSegment());
    Destination inSegment{static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(qvn_program_data))};
    const platform::Unpacked near = platform::UnpackStream(data, formats::program_image::kDataStreamsAt, inSegment);
    programDataBytes = static_cast<std::uint16_t>(near.written);
    LoadSegments(dataSegment, farSegment);
    Destination farBlock{0};
    platform::UnpackStream(data, near.read, farBlock);
    farDataSegment = farSegment;
}
