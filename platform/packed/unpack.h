// The packed form of the program's data. INTRO.EXE carries its data packed
// after its code and unpacks it at start-up into its own memory; tools/pack/
// writes the form. The unpacker is freestanding (no library calls), so it
// runs before anything else.
//
// A packed stream mixes control bytes with data bytes. A control byte holds
// four control pairs and is taken from the stream at the moment a pair is
// needed and the previous control byte has none left:
//
//   control byte  --------xx  first pair
//                 ------xx--  second pair
//                 ----xx----  third pair
//                 --xx------  fourth pair
//   pair          -x  another pair follows
//                 --x data bit
//
// A number starts as 1; each of its pairs doubles it and adds the data bit,
// so k pairs give 2^k .. 2^(k+1) - 1.
//
// Items follow one another:
//
//   number H, H even       H / 2 literal bytes follow
//   number H, H odd        a match of H / 2 + 1 bytes; then number O and
//                          byte B give its offset (O - 2) * 256 + B back from
//                          the end of the output. The copy runs forward byte
//                          by byte, so a match may overlap its own output.
//   offset 0               ends the stream
#pragma once

#include <cstdint>

namespace platform {

// Where a stream ended: the stream's bytes read, the output's bytes written.
struct Unpacked {
    unsigned read;
    unsigned written;
};

// Unpacks the stream that starts at `in[from]` into `out` from its first
// byte. `in[k]` gives the stream's byte k; `out[k]` gives back output byte
// k and `out.Put(k, b)` writes it: each target reaches its memory in its own
// way (DOS: through a segment), and tools that read untrusted files check
// every index.
template <typename Input, typename Output>
Unpacked UnpackStream(const Input& in, unsigned from, Output& out) {
    unsigned read = from;
    unsigned written = 0;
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
            if (pairs < 2) pairs = static_cast<std::uint16_t>(in[read++] | 0x100u);
            number += number + (pairs & 1u);
            if ((pairs & 2u) == 0) break;
        }
        if (length != 0) {
            const unsigned offset = (number - 2) * 256 + in[read++];
            if (offset == 0) return {read, written};
            ++length;
            do {
                out.Put(written, out[written - offset]);
                ++written;
            } while (--length != 0);
        } else {
            length = number >> 1;
            if ((number & 1u) != 0) continue;
            do out.Put(written++, in[read++]); while (--length != 0);
        }
    }
}

// Output to plain memory.
struct MemoryOutput {
    std::uint8_t* bytes;
    std::uint8_t operator[](unsigned at) const { return bytes[at]; }
    void Put(unsigned at, std::uint8_t byte) const { bytes[at] = byte; }
};

// Unpacks one stream into `out`, which holds the whole unpacked size (the
// caller knows it) and does not overlap `packed`.
inline Unpacked Unpack(const std::uint8_t* packed, std::uint8_t* out) {
    MemoryOutput output{out};
    return UnpackStream(packed, 0, output);
}

}  // namespace platform
