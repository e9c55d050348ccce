// The unpacker of unpack.h. Written for size in the 16-bit build: a handful of
// locals that stay in registers, and the number reader appears only once, so
// a match's header and its offset go through the same loop.
#include "platform/packed/unpack.h"

namespace platform {

void Unpack(const std::uint8_t* in, std::uint8_t* out) {
    // The control byte in use, shifted so that the current pair is in bits
    // 1-0, over a marker bit; below 2 it is used up.
    std::uint16_t pairs = 0;
    // 0 while a number starts an item; after a match's header, the match
    // length less one while its offset is read.
    unsigned length = 0;
    for (;;) {
        unsigned number = 1;
        for (;;) {
            pairs >>= 2;
            if (pairs < 2) pairs = static_cast<std::uint16_t>(*in++ | 0x100u);
            number += number + (pairs & 1u);
            if ((pairs & 2u) == 0) break;
        }
        const std::uint8_t* from;
        if (length != 0) {
            const unsigned offset = (number - 2) * 256 + *in++;
            if (offset == 0) return;
            from = out - offset;
            ++length;
        } else {
            length = number >> 1;
            if ((number & 1u) != 0) continue;
            from = in;
            in += length;
        }
        do *out++ = *from++; while (--length);
    }
}

}  // namespace platform
