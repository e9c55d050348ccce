// introkit make's checks: every fault of a picture, a credit line or a
// module is reported at its file, line and column (or a module's byte
// offset), and nothing is written: an existing output folder is left as it
// was.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "formats/hsc_layout.h"
#include "tests/app_process.h"

namespace {

using namespace app_test;
namespace hsc = formats::hsc;

// The binary path is joined to the folder macro by the compiler, so QVN_BINARY_DIR must expand to
// a string literal.
const fs::path kIntrokit = QVN_BINARY_DIR "/app/introkit";

using Lines = std::vector<std::string>;

// Gives the tests a picture to damage: each case changes one thing in the example, so the reported
// fault can come only from that change.
Lines ExamplePicture() {
    Lines lines;
    const std::string text = ReadFile(QVN_SOURCE_DIR "/examples/title_picture.txt");
    // Only text that ends in a newline becomes a line; characters after the last newline are
    // dropped.
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    // Forces exactly 25 rows: surplus lines are cut off, and missing ones are added as empty
    // strings.
    lines.resize(25);
    return lines;
}

Lines WithoutTheLastRow(Lines lines) {
    lines.pop_back();
    return lines;
}

// Ends every line, the last one too, with a newline. Join(Lines(25)) is therefore 25 bare
// newlines, a picture of the right height with nothing on it.
std::string Join(const Lines& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    return text;
}

// The picture with `cell` (a UTF-8 character) put at row and column, the
// line filled out with blanks as far as needed.
std::string PictureWith(int row, int column, const std::string& cell) {
    // Row and column count from 1, as in the messages. The row must be 1 to 25, since the index is
    // not checked.
    Lines lines = ExamplePicture();
    std::string& line = lines[static_cast<std::size_t>(row - 1)];
    // The example's lines hold box-drawing characters of three bytes: count
    // characters, not bytes.
    std::size_t at = 0;
    // `at` is a byte offset and `seen` a count of characters; when the loop ends, `at` is the byte
    // where the wanted column starts. For column 1 the loop does not run.
    int seen = 0;
    while (seen < column - 1) {
        // A line that ends too early grows by one blank, which the next step then passes. For
        // column 81 this fills the row to 80 characters, and the cell is appended as the 81st.
        if (at == line.size()) line += ' ';
        // UTF-8 continuation bytes have the form 10xxxxxx. The first ++at passes the lead byte,
        // the others pass its continuation bytes, so one turn is one whole character.
        do ++at; while (at < line.size() && (static_cast<unsigned char>(line[at]) & 0xC0) == 0x80);
        ++seen;
    }
    // Finds the end of the character to be replaced. At the end of the line `end` stays equal to
    // `at`, and the replace below becomes an insertion.
    std::size_t end = at;
    if (end < line.size()) do ++end; while (end < line.size() && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80);
    line.replace(at, end - at, cell);
    return Join(lines);
}

// Builds a module of zero bytes with only the order list filled in. A non-zero `size` overrides
// the size worked out from `patterns`, which is how the file one byte too large is made. The order
// entries must fit within the bytes, as the writes are not checked.
std::string Module(int patterns, std::initializer_list<std::uint8_t> order, std::size_t size = 0) {
    std::string bytes(size != 0 ? size : hsc::ModuleBytes(patterns), '\0');
    std::size_t i = hsc::kOrderOffset;
    for (const std::uint8_t entry : order) bytes[i++] = static_cast<char>(entry);
    return bytes;
}

// A score of one empty pattern and the given order line; `edit` changes
// its row `row`.
std::string Score(const std::string& orderLine, int row = -1, const std::string& cells = {}) {
    std::string text = "; a score of one pattern\n" + orderLine + "\npattern 0\n";
    for (int r = 0; r < 64; ++r) {
        text += (r < 10 ? "0" : "") + std::to_string(r) + " | ";
        text += r == row ? cells : "... .. | ... .. | ... .. | ... .. | ... .. | ... .. | ... .. | ... .. | ... ..";
        text += "\n";
    }
    return text;
}

// One run of the program: the files to write, the arguments, and the texts it must report.
struct BadInput {
    const char* name;
    std::map<std::string, std::string> files;  // written in the scratch folder first
    std::vector<std::string> args;             // after "make"; "@/" is the scratch folder
    std::vector<std::string> says;             // each in the error output, in this order
};

TEST(KitInputs, EachFaultIsReportedAtItsPlaceAndNothingIsWritten) {
    // Eight empty cells; with the faulty cell put in front they make a full row of nine, so the
    // bad note is the row's only fault.
    const std::string row3 = "... .. | ... .. | ... .. | ... .. | ... .. | ... .. | ... .. | ... ..";
    // The positions follow from the inputs. A text row is 16 scan lines high, so row 23 starts at
    // 22 * 16 = 352, below the last lit line, 344. A credit line has columns 2 to 80, 79
    // characters, so the 80th is the first too many. A file of 59189 bytes is refused at offset
    // 59188, its first surplus byte.
    const BadInput cases[] = {
        {"picture of 24 rows", {{"p.txt", Join(WithoutTheLastRow(ExamplePicture()))}},
         {"--picture", "@/p.txt"}, {"p.txt:25:1: the picture has 24 lines, expected 25"}},
        {"row over 80 columns", {{"p.txt", PictureWith(5, 81, "x")}}, {"--picture", "@/p.txt"},
         {"p.txt:5:81: line is 81 characters long, more than the 80 columns of the screen"}},
        {"character outside code page 437", {{"p.txt", PictureWith(3, 10, "€")}}, {"--picture", "@/p.txt"},
         {"p.txt:3:10: character U+20AC '€' is not in code page 437"}},
        {"lit cell below the bars", {{"p.txt", PictureWith(23, 5, "█")}}, {"--picture", "@/p.txt"},
         {"p.txt:23:5: '█' can never be seen: it draws on scan lines 352-367, and the bars light only 9-344"}},
        {"upper half block in row 1", {{"p.txt", PictureWith(1, 40, "▀")}}, {"--picture", "@/p.txt"},
         {"p.txt:1:40: '▀' can never be seen: it draws on scan lines 0-6, and the bars light only 9-344"}},
        {"empty picture", {{"p.txt", Join(Lines(25))}}, {"--picture", "@/p.txt"},
         {"p.txt:1:1: the picture is empty"}},
        {"credit line of 80 characters", {}, {"--credit", std::string(80, 'a')},
         {"--credit, column 80: the credit line is 80 characters; row 1 holds 79 from column 2"}},
        {"credit character outside code page 437", {}, {"--credit", "Greets €"},
         {"--credit, column 8: character U+20AC '€' is not in code page 437"}},
        {"credit character the console acts on", {}, {"--credit", "a•b"},
         {"--credit, column 2: character U+2022 '•' is code page 437's 07h, which the console takes as a control"}},
        {"empty credit line", {}, {"--credit", ""}, {"--credit, column 1: the credit line is empty"}},
        {"credit file of two lines", {{"c.txt", "one\ntwo\n"}}, {"--credit-file", "@/c.txt"},
         {"c.txt:1:4: the credit line is one line"}},
        {"module of 100 bytes", {{"m.hsc", std::string(100, '\0')}}, {"--music", "@/m.hsc"},
         {"m.hsc: byte 100: not an HSC module: 100 bytes, fewer than the 1587"}},
        {"module larger than its segment", {{"m.hsc", Module(50, {0, 0xFF}, hsc::kMaxModuleBytes + 1)}},
         {"--music", "@/m.hsc"}, {"m.hsc: byte 59188: not an HSC module: 59189 bytes, more than the 59188"}},
        {"order list of jumps only", {{"m.hsc", Module(1, {0x80})}}, {"--music", "@/m.hsc"},
         {"m.hsc: byte 1536: not an HSC module: song position 0 leads only to jumps and end marks"}},
        {"pattern past the last", {{"m.hsc", Module(1, {3, 0xFF})}}, {"--music", "@/m.hsc"},
         {"m.hsc: byte 1536: not an HSC module: song position 0 plays pattern 3, but the file holds 1 pattern"}},
        {"score without an end mark", {{"s.score", Score("order 0 0")}}, {"--music", "@/s.score"},
         {"s.score:2:1: order list has no end mark"}},
        {"score with a bad note", {{"s.score", Score("order 0 end", 3, "H-4 .. | " + row3)}},
         {"--music", "@/s.score"}, {"s.score:7:6: unknown note 'H-4'"}},
        {"three faulty inputs at once",
         {{"p.txt", PictureWith(24, 1, "▒")}, {"m.hsc", Module(1, {2, 0xFF})}},
         {"--picture", "@/p.txt", "--credit", std::string(90, '-'), "--music", "@/m.hsc"},
         {"p.txt:24:1: '▒'", "--credit, column 80:", "m.hsc: byte 1536:"}},
    };
    for (const BadInput& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir("kit_inputs");
        for (const auto& [name, content] : c.files) {
            // The temporary stream closes at the end of the statement, so the content is on disk
            // before the program starts. Binary mode keeps the bytes as given, which the module
            // offsets depend on.
            std::ofstream(dir / name, std::ios::binary) << content;
        }
        fs::create_directory(dir.Path() / "out");
        // Puts an earlier result in the output folder, so that overwriting, deleting or adding to
        // it would show in the checks below.
        std::ofstream(dir / "out/INTRO.EXE") << "an intro made before";
        std::vector<std::string> args = {"make"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {"-o", "@/out"});
        const Result r = RunIn(dir, kIntrokit, Expand(args, dir));
        // Faults in the inputs exit with 1; wrong usage exits with 2, as the next test checks.
        EXPECT_EQ(r.status, 1) << r.err;
        // Each search starts after the previous match, so the texts must appear in the listed
        // order. The case with three faulty inputs thus needs picture, credit and music reported
        // in one run.
        std::size_t from = 0;
        for (const std::string& text : c.says) {
            const std::size_t at = r.err.find(text, from);
            EXPECT_NE(at, std::string::npos) << "'" << text << "' in:\n" << r.err;
            // After a miss the position stays put, so the remaining texts are still looked for and
            // reported on their own.
            if (at != std::string::npos) from = at + text.size();
        }
        EXPECT_NE(r.err.find("introkit: nothing written"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        // The folder must hold this one entry and no more, so a leftover partial file fails the
        // test too.
        EXPECT_EQ(Entries(dir.Path() / "out"), std::vector<std::string>{"INTRO.EXE"});
        EXPECT_EQ(ReadFile(dir.Path() / "out/INTRO.EXE"), "an intro made before");
    }
}

// The five wrong command lines cover a missing output folder, two sources for the credit line, an
// unknown option, an unknown command and a preview without arguments.
TEST(KitInputs, UsageErrorsExitWith2) {
    ScratchDir dir("kit_usage");
    EXPECT_EQ(RunIn(dir, kIntrokit, {"make"}).status, 2) << "no -o";
    EXPECT_EQ(RunIn(dir, kIntrokit, {"make", "--credit", "a", "--credit-file", "b", "-o", "out"}).status, 2);
    EXPECT_EQ(RunIn(dir, kIntrokit, {"make", "--colour", "red", "-o", "out"}).status, 2);
    EXPECT_EQ(RunIn(dir, kIntrokit, {"unmake"}).status, 2);
    EXPECT_EQ(RunIn(dir, kIntrokit, {"preview"}).status, 2);
    // Checked after all the failing runs: none may have left anything in the scratch folder.
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{});
    const Result help = RunIn(dir, kIntrokit, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: introkit make"), std::string::npos);
    const Result version = RunIn(dir, kIntrokit, {"--version"});
    EXPECT_EQ(version.status, 0);
    // With start position 0, rfind can match only at the beginning, so this tests for a prefix.
    EXPECT_EQ(version.out.rfind("introkit ", 0), 0u) << version.out;
}

}  // namespace
