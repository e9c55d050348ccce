// The kit's functions for JavaScript (web/kit.js, which only moves bytes):
// text comes in as UTF-8 bytes with its length, a file as its bytes; each
// call leaves its answer, JSON text, in one buffer and the bytes it makes
// (an EXE, code page 437 text) in another, both valid until the next call.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/cp437.h"
#include "sim/vga/font8x16.h"
#include "tools/kit/built_in.h"
#include "tools/kit/kit.h"
#include "tools/kit/wasm/embedded.h"
#include "tools/picture/utf8.h"
#include "tools/release/archive.h"
#include "tools/release/code_image.h"
#include "tools/release/credit.h"
#include "tools/release/file_id.h"

namespace {

std::string answer;
std::vector<std::uint8_t> made;

// The input a finding is about, as the page names it.
constexpr const char* kPicture = "picture";
constexpr const char* kCredit = "credit";
constexpr const char* kMusic = "music";
// The release archive's own inputs.
constexpr const char* kFileId = "diz";
constexpr const char* kArchive = "archive";

// The name the page shows for the built-in music: the score it is built
// from (assets/music.score).
constexpr const char* kBuiltInMusicName = "music.score";

void AppendJsonString(std::string& out, std::string_view text) {
    constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            out += "\\u00";
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        } else {
            out += c;
        }
    }
    out += '"';
}

// Findings as a JSON array, kept open for more: Finding = { input, line,
// column, message }.
class Findings {
public:
    void Add(const char* input, int line, int column, std::string_view message) {
        json_ += json_.empty() ? "[" : ",";
        json_ += "{\"input\":\"";
        json_ += input;
        json_ += "\",\"line\":" + std::to_string(line) + ",\"column\":" + std::to_string(column) + ",\"message\":";
        AppendJsonString(json_, message);
        json_ += '}';
    }
    void Add(const char* input, const std::vector<picture::Diagnostic>& found) {
        for (const auto& d : found) Add(input, d.row, d.column, d.message);
    }
    void Add(const module_file::ModuleResult& music) {
        if (!music.error.empty()) Add(kMusic, music.line, music.column, music.error);
    }
    bool Empty() const { return json_.empty(); }
    std::string Json() const { return json_.empty() ? "[]" : json_ + "]"; }

private:
    std::string json_;
};

const char* Answer(std::string json) {
    answer = std::move(json);
    return answer.c_str();
}

std::string_view Text(const char* bytes, std::size_t size) { return {bytes, size}; }

const release::CodeImage& Code() {
    static const release::CodeImageResult code = release::ReadCodeImage(kit_wasm::CodeImage);
    // The build made it: a fault here is the build's.
    if (!code.error.empty()) std::abort();
    return code.code;
}

}  // namespace

extern "C" {

// The last answer's length in bytes, and the bytes made by the last call.
std::size_t kit_answer_size() { return answer.size(); }
const std::uint8_t* kit_made() { return made.data(); }
std::size_t kit_made_size() { return made.size(); }

// {"picture":TEXT,"credit":TEXT,"musicName":NAME}
const char* kit_built_in() {
    std::string json = "{\"picture\":";
    AppendJsonString(json, Text(reinterpret_cast<const char*>(kit_wasm::TitlePictureText.data()),
                                kit_wasm::TitlePictureText.size()));
    json += ",\"credit\":";
    AppendJsonString(json, picture::Cp437ToUtf8(kit::BuiltInRelease().credit));
    json += ",\"musicName\":";
    AppendJsonString(json, kBuiltInMusicName);
    return Answer(json + "}");
}

const char* kit_check_picture(const char* text, std::size_t size) {
    Findings findings;
    findings.Add(kPicture, kit::BuildPicture(Text(text, size)).findings);
    return Answer(findings.Json());
}

const char* kit_check_credit(const char* text, std::size_t size) {
    Findings findings;
    findings.Add(kCredit, release::ParseCredit(Text(text, size)).errors);
    return Answer(findings.Json());
}

const char* kit_check_music(const char* name, std::size_t nameSize, const std::uint8_t* bytes, std::size_t size) {
    Findings findings;
    findings.Add(kit::BuildMusic(Text(name, nameSize), {bytes, size}));
    return Answer(findings.Json());
}

// Each input whose size is negative is the built-in one. The EXE is the
// bytes made, none when there are findings. {"memoryBytes":N,"findings":[...]}
const char* kit_make(const char* picture, int pictureSize, const char* credit, int creditSize, const char* musicName,
                     std::size_t musicNameSize, const std::uint8_t* music, int musicSize) {
    made.clear();
    kit::Release release = kit::BuiltInRelease();
    Findings findings;
    if (pictureSize >= 0) {
        kit::PictureResult built = kit::BuildPicture(Text(picture, static_cast<std::size_t>(pictureSize)));
        findings.Add(kPicture, built.findings);
        release.picture = std::move(built.block);
    }
    if (creditSize >= 0) {
        release::CreditResult parsed = release::ParseCredit(Text(credit, static_cast<std::size_t>(creditSize)));
        findings.Add(kCredit, parsed.errors);
        release.credit = std::move(parsed.bytes);
    }
    if (musicSize >= 0) {
        module_file::ModuleResult built =
            kit::BuildMusic(Text(musicName, musicNameSize), {music, static_cast<std::size_t>(musicSize)});
        findings.Add(built);
        release.module = std::move(built.module.bytes);
    }
    std::uint32_t memoryBytes = 0;
    if (findings.Empty()) {
        release::ExeResult exe = kit::WriteExe(Code(), release);
        if (exe.error.empty()) {
            made = std::move(exe.exe.bytes);
            memoryBytes = exe.exe.memoryBytes;
        } else {
            // What does not fit is the module's size beside the rest.
            findings.Add(kMusic, 0, 0, exe.error);
        }
    }
    return Answer("{\"memoryBytes\":" + std::to_string(memoryBytes) + ",\"findings\":" + findings.Json() + "}");
}

// The release archive of an EXE: FILE_ID.DIZ from the text `diz` (size
// negative: none) or else made from the credit line (size negative: the
// built-in one), and the group's file `nfo` under its name (size negative:
// none); every entry dated as given (local time). The ZIP is the bytes made,
// none when there are findings. {"findings":[...]}
const char* kit_archive(const std::uint8_t* exe, std::size_t exeSize, const char* credit, int creditSize,
                        const char* diz, int dizSize, const char* nfoName, std::size_t nfoNameSize,
                        const std::uint8_t* nfo, int nfoSize, int year, int month, int day, int hour, int minute,
                        int second) {
    made.clear();
    Findings findings;
    release::FileIdResult fileId;
    if (dizSize >= 0) {
        fileId = release::ParseFileId(Text(diz, static_cast<std::size_t>(dizSize)));
        findings.Add(kFileId, fileId.errors);
    } else {
        std::vector<std::uint8_t> line = kit::BuiltInRelease().credit;
        if (creditSize >= 0) {
            release::CreditResult parsed = release::ParseCredit(Text(credit, static_cast<std::size_t>(creditSize)));
            findings.Add(kCredit, parsed.errors);
            line = std::move(parsed.bytes);
        }
        if (findings.Empty()) {
            fileId = release::FileIdFromCredit(line);
            for (const auto& d : fileId.errors) {
                findings.Add(kCredit, d.row, d.column, "FILE_ID.DIZ from the credit line: " + d.message);
            }
        }
    }
    std::optional<release::ArchiveEntry> groupText;
    if (nfoSize >= 0) {
        groupText = release::ArchiveEntry{std::string(Text(nfoName, nfoNameSize)),
                                          {nfo, nfo + static_cast<std::size_t>(nfoSize)}};
    }
    if (findings.Empty()) {
        release::ArchiveResult archive = release::WriteReleaseArchive(
            {exe, exeSize}, fileId.bytes, groupText, release::DosTimeOf(year, month, day, hour, minute, second));
        if (archive.error.empty()) {
            made = std::move(archive.zip);
        } else {
            findings.Add(kArchive, 0, 0, archive.error);
        }
    }
    return Answer("{\"findings\":" + findings.Json() + "}");
}

// The code page 437 glyphs as the simulated VGA draws them, nine dots wide:
// 16 rows a character, each row's dots in the low 9 bits of a 16-bit word,
// the leftmost in bit 8; the ninth dot repeats the eighth where the VGA
// repeats it (the line-drawing characters), and is blank elsewhere.
const std::uint16_t* kit_glyphs() {
    static const auto glyphs = [] {
        std::array<std::uint16_t, sim::kFont8x16.size()> nine{};
        for (std::size_t at = 0; at < nine.size(); ++at) {
            const std::uint8_t dots = sim::kFont8x16[at];
            const auto code = static_cast<std::uint8_t>(at / sim::kGlyphRows);
            const bool ninth = sim::RepeatsEighthColumn(code) && (dots & 1);
            nine[at] = static_cast<std::uint16_t>(dots << 1 | (ninth ? 1 : 0));
        }
        return nine;
    }();
    return glyphs.data();
}
std::size_t kit_glyphs_count() { return sim::kFont8x16.size(); }

// The text's characters as code page 437 bytes, made; 0 when one has none.
int kit_to_cp437(const char* text, std::size_t size) {
    made.clear();
    for (const char32_t c : picture::DecodeUtf8(Text(text, size))) {
        const auto code = formats::cp437::FromUnicode(c);
        if (!code) {
            made.clear();
            return 0;
        }
        made.push_back(*code);
    }
    return 1;
}

}  // extern "C"
