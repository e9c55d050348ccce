/*
 * Loads a whole VGM file into memory and turns it into a VgmFile, throwing at the first thing that
 * breaks the format. ReadVgm takes the header fields first, then walks the commands from the data
 * offset while adding up the waits, so each write is stamped with its time in samples, and reads
 * the GD3 strings last. Little does the bounds checks for the field reads, and AppendUtf8
 * re-encodes the strings. The header's total and loop lengths are handed back beside the counted
 * time without being compared to it.
 */
#include "tests/support/vgm_reader.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>

namespace test_support {
namespace {

// Builds the value from its last byte down to its first: 44 AC 00 00 gives AC44h, or 44100.
// `count` is at most 4, the width of the result.
std::uint32_t Little(const std::vector<std::uint8_t>& bytes, std::size_t at, int count) {
    if (at + static_cast<std::size_t>(count) > bytes.size()) throw std::runtime_error("cut short");
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
    return value;
}

// Splits the code point into groups of six bits behind a lead byte that tells the length: U+00E9
// gives C3 A9, and U+20AC gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

VgmFile ReadVgm(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    auto fail = [&](const std::string& why) { throw std::runtime_error(path.string() + ": " + why); };
    if (bytes.size() < 0x40 || std::memcmp(bytes.data(), "Vgm ", 4) != 0) fail("not a VGM file");
    // The field counts from its own place at 04h, so a file of 256 bytes holds 252 here.
    if (Little(bytes, 0x04, 4) + 4u != bytes.size()) fail("end-of-file offset is not the file's size");
    VgmFile vgm;
    vgm.version = Little(bytes, 0x08, 4);
    if (vgm.version < 0x150) fail("older than 1.50");
    // Relative to the field as well: 4Ch at 34h puts the data at 80h.
    const std::size_t data = 0x34 + Little(bytes, 0x34, 4);
    vgm.totalSamples = Little(bytes, 0x18, 4);
    vgm.rate = Little(bytes, 0x24, 4);
    vgm.ym3812Clock = Little(bytes, 0x50, 4);
    if (const std::uint32_t loop = Little(bytes, 0x1C, 4); loop != 0) vgm.loopOffset = 0x1C + loop;
    vgm.loopSamples = Little(bytes, 0x20, 4);
    const std::set<std::size_t> known = {0x00, 0x04, 0x08, 0x14, 0x18, 0x1C, 0x20, 0x24, 0x34, 0x50};
    // Stops where the data starts, so that commands after a short header are not taken for fields.
    // Unknown fields are reported to the caller and do not fail the read.
    for (std::size_t at = 0; at + 4 <= std::min<std::size_t>(data, 0x80); at += 4) {
        if (!known.contains(at) && Little(bytes, at, 4) != 0) vgm.otherFields.push_back(at);
    }

    bool loopFound = false;
    std::size_t at = data;
    for (bool end = false; !end;) {
        // Looked at before the command is decoded, so a loop that starts at the end command is
        // found too. An offset inside a command never equals `at` and is refused after the walk.
        if (vgm.loopOffset && at == *vgm.loopOffset) {
            loopFound = true;
            vgm.loopSample = vgm.samples;
        }
        if (at >= bytes.size()) fail("no end of data");
        const std::uint8_t command = bytes[at];
        if (command == 0x5A) {
            // The write takes no time itself: several in a row carry the same sample count until a
            // wait follows.
            vgm.writes.push_back({static_cast<std::uint8_t>(Little(bytes, at + 1, 1)),
                                  static_cast<std::uint8_t>(Little(bytes, at + 2, 1)), vgm.samples, at});
            at += 3;
        } else if (command == 0x61) {
            vgm.samples += Little(bytes, at + 1, 2);
            at += 3;
        } else if (command == 0x62 || command == 0x63) {
            vgm.samples += command == 0x62 ? 735 : 882;
            at += 1;
        } else if ((command & 0xF0) == 0x70) {
            // The low four bits hold the wait less one, so 70h waits 1 sample and 7Fh waits 16.
            vgm.samples += (command & 0x0F) + 1u;
            at += 1;
        } else if (command == 0x66) {
            end = true;
        } else {
            fail("command " + std::to_string(command) + " at " + std::to_string(at));
        }
    }
    if (vgm.loopOffset && !loopFound) fail("the loop offset is not at a command");

    // A field of 0 means there is no tag, and vgm.gd3 stays empty.
    if (const std::uint32_t gd3Field = Little(bytes, 0x14, 4); gd3Field != 0) {
        const std::size_t gd3 = 0x14 + gd3Field;
        if (gd3 + 12 > bytes.size() || std::memcmp(bytes.data() + gd3, "Gd3 ", 4) != 0) fail("no GD3 tag there");
        if (Little(bytes, gd3 + 4, 4) != 0x100) fail("GD3 version not 1.00");
        // The length counts from after the 12 bytes of signature, version and length.
        const std::size_t end = gd3 + 12 + Little(bytes, gd3 + 8, 4);
        if (end > bytes.size()) fail("GD3 tag longer than the file");
        std::size_t p = gd3 + 12;
        for (int i = 0; i < 11; ++i) {
            std::string text;
            for (;;) {
                if (p + 2 > end) fail("GD3 string " + std::to_string(i) + " not ended");
                char32_t c = Little(bytes, p, 2);
                p += 2;
                if (c == 0) break;
                if (c >= 0xD800 && c < 0xDC00 && p + 2 <= end) {
                    // Joins a surrogate pair into one code point: D83Dh DE00h gives 10000h + F400h
                    // + 200h = 1F600h.
                    c = 0x10000 + ((c - 0xD800) << 10) + (Little(bytes, p, 2) - 0xDC00);
                    p += 2;
                }
                AppendUtf8(text, c);
            }
            // Empty strings are kept as well, so each one's index is its place in the tag.
            vgm.gd3.push_back(text);
        }
        if (p != end) fail("GD3 length is not that of its eleven strings");
    }
    return vgm;
}

}  // namespace test_support
