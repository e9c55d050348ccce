// The EXE the kit writes: its header follows the code image and the data
// (sizes, minimum allocation, the start-up stack above it all), the data
// reads back as it went in, and a damaged file is refused at its byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tools/release/code_image.h"
#include "tools/release/exe_file.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint16_t kSegmentTop = 0x8000;

// A code image of 50 bytes of "code", padded to 64.
Bytes CodeImageFile() {
    Bytes file(32, 0);
    const char header[] = "QVNC";
    for (int i = 0; i < 4; ++i) file[i] = static_cast<std::uint8_t>(header[i]);
    const auto put = [&file](std::size_t at, std::uint16_t value) {
        file[at] = static_cast<std::uint8_t>(value);
        file[at + 1] = static_cast<std::uint8_t>(value >> 8);
    };
    put(4, 1);
    put(6, 64);            // image bytes
    put(8, kSegmentTop);   // top of the segment
    put(10, 3);            // entry
    put(12, 4096);         // room for the data in the segment
    for (int i = 0; i < 50; ++i) file.push_back(static_cast<std::uint8_t>(0x90 + i));
    return file;
}

Bytes Random(std::size_t size, std::uint32_t seed) {
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random());
    return bytes;
}

std::uint16_t Word(const Bytes& bytes, std::size_t at) { return release::Word(bytes, at); }

TEST(ExeFile, TheHeaderFollowsTheDataAndTheDataReadsBack) {
    const release::CodeImageResult code = release::ReadCodeImage(CodeImageFile());
    ASSERT_EQ(code.error, "");
    EXPECT_EQ(code.code.image.size(), 64u);
    // Data of every size class: a repetitive block in the segment, a far
    // block of random bytes that does not pack, of a whole module's size.
    const Bytes inSegment(4028, 0x20);
    const Bytes farBlock = Random(59188, 7);
    const release::ExeResult exe = release::WriteExe(code.code, inSegment, farBlock);
    ASSERT_EQ(exe.error, "");
    const Bytes& file = exe.exe.bytes;
    const std::size_t dataBytes = file.size() - 32 - 64;
    EXPECT_EQ(Word(file, 0), 0x5A4D);
    EXPECT_EQ(Word(file, 2), file.size() % 512);
    EXPECT_EQ(Word(file, 4), (file.size() + 511) / 512);
    EXPECT_EQ(Word(file, 6), 0) << "no relocations";
    EXPECT_EQ(Word(file, 8), 2) << "header paragraphs";
    EXPECT_EQ(Word(file, 20), 3) << "IP";
    EXPECT_EQ(Word(file, 22), 0) << "CS";
    EXPECT_EQ(Word(file, 28), 64) << "where the data is";
    EXPECT_EQ(Word(file, 96), dataBytes) << "the data's own size word";
    EXPECT_EQ(Word(file, 98), (59188 + 15) / 16) << "the far block's paragraphs";
    // The start-up stack's 256 bytes above the program's segment, the far
    // block and the data moved there.
    const std::size_t stack = kSegmentTop / 16 + (59188 + 15) / 16 + (dataBytes + 15) / 16;
    EXPECT_EQ(Word(file, 14), stack) << "SS";
    EXPECT_EQ(Word(file, 16), 256) << "SP";
    const std::size_t loadParagraphs = (file.size() - 32 + 15) / 16;
    EXPECT_EQ(Word(file, 10), stack + 16 - loadParagraphs) << "minimum allocation";
    EXPECT_EQ(Word(file, 12), Word(file, 10)) << "maximum allocation";
    EXPECT_EQ(exe.exe.memoryBytes, 256 + (stack + 16) * 16) << "the PSP and all the header asks for";
    EXPECT_GT(dataBytes, 59188u) << "random bytes do not pack";

    const release::ProgramBytesResult back = release::ReadProgramBytes(file);
    ASSERT_EQ(back.error, "");
    EXPECT_EQ(back.data.inSegment, inSegment);
    EXPECT_EQ(back.data.farBlock, farBlock);
}

TEST(ExeFile, TooMuchDataForTheSegmentIsRefused) {
    const release::CodeImageResult code = release::ReadCodeImage(CodeImageFile());
    const release::ExeResult exe = release::WriteExe(code.code, Bytes(4097, 1), Bytes(100, 2));
    EXPECT_EQ(exe.error, "the data for the program's segment is 4097 bytes; the code image has room for 4096");
    EXPECT_TRUE(exe.exe.bytes.empty());
}

TEST(ExeFile, ADamagedFileIsRefusedAtItsByte) {
    const release::CodeImageResult code = release::ReadCodeImage(CodeImageFile());
    const Bytes good = release::WriteExe(code.code, Bytes(4001, 0x41), Bytes(2000, 0x42)).exe.bytes;
    ASSERT_EQ(release::ReadProgramBytes(good).error, "");
    const auto put = [](Bytes& file, std::size_t at, std::uint16_t value) {
        file[at] = static_cast<std::uint8_t>(value);
        file[at + 1] = static_cast<std::uint8_t>(value >> 8);
    };
    const struct {
        const char* name;
        std::function<void(Bytes&)> damage;
        std::string error;
    } cases[] = {
        {"no MZ", [](Bytes& f) { f[0] = 'Z'; }, "byte 0: not a DOS EXE (no MZ header)"},
        {"a byte short", [](Bytes& f) { f.pop_back(); }, "byte 4: the header gives the file as"},
        {"no data offset", [&](Bytes& f) { put(f, 28, 0); }, "byte 28: not an EXE of the kit"},
        {"the data's size word", [&](Bytes& f) { put(f, 96, Word(f, 96) + 1); }, "byte 96: the program data gives itself as"},
        {"far block too small for its stream", [&](Bytes& f) { put(f, 98, 10); },
         "byte 107: the stream unpacks to more bytes than it may"},
    };
    for (const auto& c : cases) {
        Bytes file = good;
        c.damage(file);
        const release::ProgramBytesResult read = release::ReadProgramBytes(file);
        EXPECT_EQ(read.error.substr(0, c.error.size()), c.error) << c.name << ": " << read.error;
        EXPECT_TRUE(read.data.inSegment.empty() && read.data.farBlock.empty()) << c.name;
    }
    EXPECT_EQ(release::ReadCodeImage(good).error, "not a code image (no QVNC header)");
}

}  // namespace
