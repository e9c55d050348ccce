// The packed form of the built-in data. INTRO.EXE keeps its arrays packed and
// unpacks them at start-up into its own memory; tools/pack/ writes the form.
// The unpacker is freestanding (no library calls), so it runs before anything
// else.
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

// Unpacks one stream into `out`, which holds the whole unpacked size (the
// caller knows it) and does not overlap `packed`.
void Unpack(const std::uint8_t* packed, std::uint8_t* out);

// One array stored packed: `packed` unpacks into `out`. The generated data
// files of a packed build put one of these per array into the section
// .packed_blocks, which the start-up code walks (platform/packed/).
struct PackedBlock {
    const std::uint8_t* packed;
    std::uint8_t* out;
};

}  // namespace platform
