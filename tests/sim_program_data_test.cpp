// The program's data outside its segment: blocks mapped at far addresses of
// their own, read back in place, and reads past them refused.
#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <vector>

#include "sim_fixture.h"

namespace {

using sim::Machine;

TEST(ProgramData, BlocksGetParagraphsOfTheirOwnAboveTheProgramAndReadInPlace) {
    Machine m(sim_test::Quiet());
    // 20019 is 1251 * 16 + 3, so the block ends partway through a paragraph and the placement of
    // the next one has to round up.
    std::vector<std::uint8_t> first(20019);
    std::vector<std::uint8_t> second = {1, 2, 3};
    for (std::size_t i = 0; i < first.size(); ++i) first[i] = static_cast<std::uint8_t>(i);
    const sim::FarPtr a = m.MapData(first);
    const sim::FarPtr b = m.MapData(second);
    EXPECT_EQ(a, (sim::FarPtr{0, Machine::kProgramSegment + 0x1000}));
    // (20019 + 15) / 16 gives 1252, so the second block starts on the first whole paragraph after
    // the first block's last byte.
    EXPECT_EQ(b.segment, a.segment + (20019 + 15) / 16);
    EXPECT_EQ(b.offset, 0);
    EXPECT_EQ(m.MapData(first), a) << "the same bytes keep their address";

    std::array<std::uint8_t, 3> out{};
    m.ReadData(a, 20000, out);
    EXPECT_EQ(out, (std::array<std::uint8_t, 3>{20000 & 0xFF, 20001 & 0xFF, 20002 & 0xFF}));
    m.ReadData({0x0123, a.segment}, 0x0010, out);  // offset and address add up
    // 0x0123 + 0x0010 is 0x133, and the fill put the low byte of each index there, here 0x33.
    EXPECT_EQ(out[0], 0x133 & 0xFF);
    // Changed after mapping and without resizing, so the vector's storage stays where the machine
    // found it.
    first[0x133] = 0xAB;
    m.ReadData(a, 0x133, std::span(out).first(1));
    EXPECT_EQ(out[0], 0xAB) << "read in place, not copied";
    m.ReadData(b, 0, out);
    EXPECT_EQ(out, (std::array<std::uint8_t, 3>{1, 2, 3}));

    // Three bytes from 20017 would need index 20019, while the last one is 20018.
    EXPECT_THROW(m.ReadData(a, 20017, out), std::out_of_range) << "one byte past the end";
    EXPECT_THROW(m.ReadData(b, 1, out), std::out_of_range);
    EXPECT_THROW(m.ReadData({0, Machine::kProgramSegment}, 0, out), std::out_of_range) << "nothing mapped there";
}

}  // namespace
