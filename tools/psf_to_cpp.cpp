// psf_to_cpp FONT.psf[.gz] OUT.cpp
// Writes the first 256 glyphs of an 8 x 16 PSF1 console font as the glyph
// table declared in sim/vga/font8x16.h. A gzip-compressed font is read through
// `gzip -dc`.
#include <array>
#include <cstdio>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::array<std::uint8_t, 2> kPsf1Magic = {0x36, 0x04};
constexpr std::size_t kHeaderBytes = 4;
constexpr std::size_t kGlyphs = 256;
constexpr std::uint8_t kGlyphBytes = 16;

std::vector<std::uint8_t> ReadAll(std::FILE* in) {
    std::vector<std::uint8_t> bytes;
    std::array<std::uint8_t, 4096> chunk;
    std::size_t n;
    while ((n = std::fread(chunk.data(), 1, chunk.size(), in)) > 0) {
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n));
    }
    return bytes;
}

bool ReadFont(const std::string& path, std::vector<std::uint8_t>& bytes) {
    if (std::string_view(path).ends_with(".gz")) {
        if (path.find('\'') != std::string::npos) return false;
        std::FILE* pipe = popen(("gzip -dc '" + path + "'").c_str(), "r");
        if (!pipe) return false;
        bytes = ReadAll(pipe);
        return pclose(pipe) == 0;
    }
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) return false;
    bytes = ReadAll(in);
    std::fclose(in);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: psf_to_cpp FONT.psf[.gz] OUT.cpp\n");
        return 2;
    }
    std::vector<std::uint8_t> font;
    if (!ReadFont(argv[1], font)) {
        std::fprintf(stderr, "psf_to_cpp: cannot read %s\n", argv[1]);
        return 1;
    }
    if (font.size() < kHeaderBytes || font[0] != kPsf1Magic[0] || font[1] != kPsf1Magic[1]) {
        std::fprintf(stderr, "psf_to_cpp: %s is not a PSF1 font\n", argv[1]);
        return 1;
    }
    if (font[3] != kGlyphBytes) {
        std::fprintf(stderr, "psf_to_cpp: %s has %u-line glyphs, not 16\n", argv[1], font[3]);
        return 1;
    }
    if (font.size() < kHeaderBytes + kGlyphs * kGlyphBytes) {
        std::fprintf(stderr, "psf_to_cpp: %s is truncated\n", argv[1]);
        return 1;
    }
    std::FILE* out = std::fopen(argv[2], "w");
    if (!out) {
        std::fprintf(stderr, "psf_to_cpp: cannot write %s\n", argv[2]);
        return 1;
    }
    std::fprintf(out, "// Generated from %s; do not edit.\n#include \"sim/vga/font8x16.h\"\n\n", argv[1]);
    std::fprintf(out, "namespace sim {\n\nconst std::array<std::uint8_t, kGlyphs * kGlyphRows> kFont8x16 = {");
    for (std::size_t i = 0; i < kGlyphs * kGlyphBytes; ++i) {
        if (i % kGlyphBytes == 0) std::fprintf(out, "\n    /* %02zX */", i / kGlyphBytes);
        std::fprintf(out, " 0x%02X,", font[kHeaderBytes + i]);
    }
    std::fprintf(out, "\n};\n\n}  // namespace sim\n");
    return std::fclose(out) == 0 ? 0 : 1;
}
