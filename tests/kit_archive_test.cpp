// The release archive: a ZIP of stored entries read back by a reader of the
// format's own (and by unzip or Python's zipfile where the machine has
// one), FILE_ID.DIZ wrapped from the credit line or checked as given, and
// the group's file name checked before it goes in.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/process.h"
#include "tests/support/zip_reader.h"
#include "tools/release/archive.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using release::ArchiveEntry;

// One byte per char with no decoding, so the "\xDB" and "\x82" in the cases below stay single code
// page 437 bytes.
Bytes BytesOf(std::string_view text) { return {text.begin(), text.end()}; }
std::string TextOf(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

// 1996-12-21 23:59:58, as FAT keeps it.
constexpr release::DosTime kWhen{0x2195, 0xBF7D};

// Walks PATH folder by folder, in order, and returns the first entry of that name this process may
// execute. An unset PATH becomes an empty stream, so the loop body never runs and the answer is
// nullopt.
std::optional<fs::path> InPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const fs::path candidate = fs::path(folder) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
}

TEST(ZipWriter, EntriesReadBackWithTheirNamesDataAndTime) {
    // More than 65,535 bytes, so the entry's size does not fit in 16 bits.
    Bytes binary(70000);
    // i * 7 alone repeats every 256 bytes; adding i / 256 makes each block differ from the one
    // before it, so a lost or doubled block shows up in the comparison.
    for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
    const std::vector<ArchiveEntry> entries = {
        {"INTRO.EXE", binary}, {"EMPTY", {}}, {"FILE_ID.DIZ", BytesOf("Coded by Quorvane\r\n")}};
    const Bytes zip = release::WriteZip(entries, kWhen);
    const auto read = test_support::ReadZip(zip);
    ASSERT_EQ(read.size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(entries[i].name);
        EXPECT_EQ(read[i].name, entries[i].name);
        EXPECT_TRUE(read[i].data == TextOf(entries[i].bytes));
        EXPECT_EQ(read[i].date, kWhen.date);
        EXPECT_EQ(read[i].time, kWhen.time);
        // The high byte of this field is the host system and the low byte a version, hence the
        // shift.
        EXPECT_EQ(read[i].versionMadeBy >> 8, 0) << "made on MS-DOS";
        EXPECT_EQ(read[i].versionNeeded, 10) << "PKZIP 1.0 extracts it";
    }
    EXPECT_TRUE(release::WriteZip(entries, kWhen) == zip) << "the same entries and time, the same bytes";
    EXPECT_EQ(test_support::ReadZip(release::WriteZip({}, kWhen)).size(), 0u) << "an archive of nothing";
}

TEST(ZipWriter, Crc32IsTheStandardOne) {
    EXPECT_EQ(release::Crc32(BytesOf("123456789")), 0xCBF43926u);  // the polynomial's check value
    // The CRC register starts at all ones and is inverted at the end, so with no bytes in between
    // the result is 0.
    EXPECT_EQ(release::Crc32({}), 0u);
}

TEST(ZipWriter, AnUnzipperOnTheMachineTestsTheArchive) {
    const std::vector<ArchiveEntry> entries = {{"INTRO.EXE", Bytes(1000, 0x90)},
                                               {"FILE_ID.DIZ", BytesOf("x\r\n")}};
    test_support::ScratchDir dir("zip_unzipper");
    const fs::path zip = dir.Path() / "INTRO.ZIP";
    const Bytes bytes = release::WriteZip(entries, kWhen);
    // The stream is a temporary: it is destroyed, and so flushed and closed, at the end of this
    // statement. A named stream still open at the launch below could leave the unzipper with a
    // partly written file.
    std::ofstream(zip, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    test_support::Launch launch;
    // unzip is preferred and Python only a fallback. GTEST_SKIP returns from the test, so the
    // launch below is reached only with a command line filled in.
    if (const auto unzip = InPath("unzip")) {
        launch.argv = {unzip->string(), "-tq", zip.string()};
    } else if (const auto python = InPath("python3")) {
        launch.argv = {python->string(), "-m", "zipfile", "-t", zip.string()};
    } else {
        GTEST_SKIP() << "neither unzip nor python3 here";
    }
    const test_support::Result r = test_support::Run(launch);
    EXPECT_EQ(r.status, 0) << test_support::CommandLine(launch.argv) << '\n' << r.out << r.err;
}

// A date packs year - 1980 from bit 9, the month from bit 5 and the day below; a time packs the
// hour from bit 11, minutes from bit 5 and seconds halved. 1996-12-21 is 16 << 9 | 12 << 5 | 21 =
// 2195h, and 23:59:59 is 23 << 11 | 59 << 5 | 29 = BF7Dh.
TEST(DosTime, LocalTimesAndTheEndsOfTheRange) {
    struct Case {
        int year, month, day, hour, minute, second;
        release::DosTime dos;
    };
    // Out of range, date and time are clamped together: 1979 gives 1980-01-01 at 00:00:00, not at
    // its own 23:59:59, and 2150 gives the last moment of 2107. Second 60 would halve to 30, which
    // stands for no valid second, so 29 (58 s) is expected.
    const Case cases[] = {
        {1996, 12, 21, 23, 59, 59, {0x2195, 0xBF7D}},  // odd seconds to the even one below
        {1980, 1, 1, 0, 0, 0, {0x0021, 0x0000}},
        {1979, 12, 31, 23, 59, 59, {0x0021, 0x0000}},  // before DOS's first day
        {2107, 12, 31, 23, 59, 58, {0xFF9F, 0xBF7D}},
        {2150, 6, 1, 12, 0, 0, {0xFF9F, 0xBF7D}},      // after its last
        {2026, 12, 21, 13, 20, 60, {0x5D95, 0x6A9D}},  // a leap second stays in its minute
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + "-" + std::to_string(c.day));
        EXPECT_EQ(release::DosTimeOf(c.year, c.month, c.day, c.hour, c.minute, c.second), c.dos);
    }
}

TEST(FileIdFromCredit, WrapsAtBlanksToLinesOf45) {
    const std::string x45(45, 'x');
    struct Case {
        std::string credit;
        std::string diz;
    };
    // In the second case "... everyone at" is 44 characters and " the" would make it 48, so the
    // line breaks before that word. An indented word too long for its line is cut rather than
    // moved down: two blanks and 43 x fill the 45, and the other two x follow.
    const Case cases[] = {
        {"Coded by Quorvane (c) QVN96", "Coded by Quorvane (c) QVN96\r\n"},
        {"Released by Nimbus, greetings to everyone at the Summer Gathering, 1996",
         "Released by Nimbus, greetings to everyone at\r\nthe Summer Gathering, 1996\r\n"},
        {x45, x45 + "\r\n"},
        {x45 + " y", x45 + "\r\ny\r\n"},                    // a full line, then the blank
        {x45 + "y", x45 + "\r\ny\r\n"},                     // a word longer than a line is cut
        {"ab   " + x45 + "   cd  ", "ab\r\n" + x45 + "\r\ncd\r\n"},  // blanks at the breaks and the end go
        {"  indented", "  indented\r\n"},
        {"  " + x45, "  " + std::string(43, 'x') + "\r\nxx\r\n"},  // blanks alone make no line
        {std::string(500, 'z'), [] {
             // 500 characters would need 12 lines. Ten lines hold 450; the remaining 50 are
             // dropped, and the test expects no error for it.
             std::string ten;
             for (int i = 0; i < 10; ++i) ten += std::string(45, 'z') + "\r\n";
             return ten;
         }()},                                            // ten lines at most
        {"\xDB\xB0 caf\x82", "\xDB\xB0 caf\x82\r\n"},     // code page 437 bytes as they are
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.credit);
        const release::FileIdResult r = release::FileIdFromCredit(BytesOf(c.credit));
        // The streamed part is evaluated only when the expectation fails, so front() is not called
        // on an empty list.
        EXPECT_TRUE(r.errors.empty()) << r.errors.front().message;
        EXPECT_EQ(TextOf(r.bytes), c.diz);
    }
}

// The console shows these as glyphs; DOS text would act on them.
TEST(FileIdFromCredit, RefusesACreditLineDosTextCannotHold) {
    struct Case {
        std::string credit;
        std::vector<int> columns;
        std::string says;
    };
    // Each offending character gets its own error, with columns counted from 1: in the second case
    // 1Ah is the 8th character and 1Bh the 14th. A wholly blank line is reported once, at column
    // 1.
    const Case cases[] = {
        {"   ", {1}, "the credit line is blank"},
        {"Greets \x1A all \x1B", {8, 14}, "U+2192 '\u2192' is code page 437's 1Ah, which DOS text takes as the end"},
        {"\x09tab", {1}, "09h, which DOS text takes as a tab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.credit);
        const release::FileIdResult r = release::FileIdFromCredit(BytesOf(c.credit));
        std::vector<int> columns;
        for (const auto& d : r.errors) columns.push_back(d.column);
        EXPECT_EQ(columns, c.columns);
        // Must stop the test here, since the next line indexes the first error.
        ASSERT_FALSE(r.errors.empty());
        EXPECT_NE(r.errors[0].message.find(c.says), std::string::npos) << r.errors[0].message;
        EXPECT_TRUE(r.bytes.empty());
    }
}

TEST(ParseFileId, TextBecomesCodePage437LinesEndedByCrLf) {
    const std::string ten = [] {
        std::string text;
        // The largest text accepted: ten lines of 45. Each line has its own letter, a to j, so a
        // missing or swapped line would be noticed.
        for (int i = 0; i < 10; ++i) text += std::string(45, static_cast<char>('a' + i)) + "\n";
        return text;
    }();
    struct Case {
        std::string text;
        std::string bytes;
    };
    // Line ends are normalised: a lone LF becomes CR LF, an existing CR LF is not doubled, and a
    // missing final one is added. 01h is accepted for the smiling face, unlike the few control
    // codes refused in the next test.
    const Case cases[] = {
        {"QVN96\nintro", "QVN96\r\nintro\r\n"},
        {"QVN96\r\n\r\nintro\r\n", "QVN96\r\n\r\nintro\r\n"},  // CR LF, a blank line, a final line end
        {"█▓ café ☺", "\xDB\xB2 caf\x82 \x01\r\n"},
        {ten, [&ten] {
             std::string crlf;
             for (const char c : ten) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
             return crlf;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const release::FileIdResult r = release::ParseFileId(c.text);
        EXPECT_TRUE(r.errors.empty()) << r.errors.front().message;
        EXPECT_EQ(TextOf(r.bytes), c.bytes);
    }
}

TEST(ParseFileId, EachFaultAtItsLineAndColumn) {
    std::string eleven;
    // The final LF ends the eleventh line and starts no twelfth, so the message says 11.
    for (int i = 0; i < 11; ++i) eleven += "line\n";
    struct Case {
        std::string text;
        int line, column;
        std::string says;
    };
    const Case cases[] = {
        {"", 1, 1, "empty"},
        {"\n", 1, 1, "empty"},
        {"ok\n" + std::string(46, 'w'), 2, 46, "46 characters; FILE_ID.DIZ's hold 45"},
        {eleven, 11, 1, "11 lines; it holds 10"},
        {"price: 5 €", 1, 10, "U+20AC '€' is not in code page 437"},
        {"a\tb", 1, 2, "U+0009 is not in code page 437"},
        {"éé○", 1, 3, "09h, which DOS text takes as a tab"},   // columns count characters, not bytes
        {"go →", 1, 4, "1Ah, which DOS text takes as the end of the file"},
        {"x\n←", 2, 1, "1Bh, which DOS text takes as an escape"},
        {"bad \xFF byte", 1, 5, "malformed UTF-8"},
        {"\xEF\xBB\xBFQVN", 1, 1, "U+FEFF"},                     // a byte order mark is no character
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const release::FileIdResult r = release::ParseFileId(c.text);
        // One fault gives exactly one error, with no follow-up reports; the assertion also guards
        // the indexing below.
        ASSERT_EQ(r.errors.size(), 1u);
        EXPECT_EQ(r.errors[0].row, c.line);
        EXPECT_EQ(r.errors[0].column, c.column);
        EXPECT_NE(r.errors[0].message.find(c.says), std::string::npos) << r.errors[0].message;
        EXPECT_TRUE(r.bytes.empty());
    }
}

TEST(CheckEntryName, DosFileNamesOnly) {
    // An empty string means the name is accepted; otherwise the result is the reason.
    // "releases.nfo" has the longest stem allowed, 8 characters.
    for (const char* good : {"QVN96.NFO", "readme.txt", "README", "A-B_C~1.!#$", "{x}'(y)@.^`&", "releases.nfo"}) {
        EXPECT_EQ(release::CheckEntryName(good), "") << good;
    }
    struct Case {
        const char* name;
        const char* says;
    };
    // Device and reserved names match in either case, and a device name is refused even with an
    // extension. Both kinds of slash count as folder separators.
    const Case bad[] = {
        {"", "empty"},
        {"..", "names a folder"},
        {".", "names a folder"},
        {"info/qvn.nfo", "has a folder in it"},
        {"..\\qvn.nfo", "has a folder in it"},
        {"qvn 96.nfo", "U+0020"},
        {"qvñ.nfo", "U+00F1 'ñ'"},
        {"release.text", "1 to 8 characters, then, if any, a dot and 1 to 3"},
        {"qvnrelease.nfo", "1 to 8 characters"},
        {"qvn.96.nfo", "1 to 8 characters"},
        {".nfo", "1 to 8 characters"},
        {"qvn.", "1 to 8 characters"},
        {"con.txt", "a DOS device's name, CON:"},
        {"Lpt1", "a DOS device's name, LPT1:"},
        {"intro.exe", "the archive's own INTRO.EXE"},
        {"File_Id.Diz", "the archive's own FILE_ID.DIZ"},
    };
    for (const Case& c : bad) {
        const std::string why = release::CheckEntryName(c.name);
        // A bad name wrongly accepted would return an empty string, in which no reason can be
        // found, so it fails here too.
        EXPECT_NE(why.find(c.says), std::string::npos) << c.name << ": " << why;
    }
}

TEST(ReleaseArchive, HoldsTheExeTheDescriptionAndTheGroupsFile) {
    const Bytes exe(3000, 0x4D);
    const Bytes diz = release::FileIdFromCredit(BytesOf("Coded by Quorvane (c) QVN96")).bytes;
    // Entries come out in a fixed order, EXE, description, then the group's file, whose name keeps
    // its lower case.
    const release::ArchiveResult withText =
        release::WriteReleaseArchive(exe, diz, ArchiveEntry{"qvn96.nfo", BytesOf("greets\r\n")}, kWhen);
    ASSERT_EQ(withText.error, "");
    const auto read = test_support::ReadZip(withText.zip);
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0].name, "INTRO.EXE");
    EXPECT_TRUE(read[0].data == TextOf(exe));
    EXPECT_EQ(read[1].name, "FILE_ID.DIZ");
    EXPECT_EQ(read[1].data, "Coded by Quorvane (c) QVN96\r\n");
    EXPECT_EQ(read[2].name, "qvn96.nfo");
    EXPECT_EQ(read[2].data, "greets\r\n");

    // The group's file is optional: without it the archive has just the EXE and the description.
    EXPECT_EQ(test_support::ReadZip(release::WriteReleaseArchive(exe, diz, std::nullopt, kWhen).zip).size(), 2u);

    // Bytes{} is spelled out so that all three tuples have the same type, which the braced list
    // needs.
    for (const auto& [name, diz2, says] : {std::tuple{"../qvn.nfo", diz, "'../qvn.nfo' has a folder in it"},
                                           std::tuple{"FILE_ID.DIZ", diz, "the archive's own FILE_ID.DIZ"},
                                           std::tuple{"qvn.nfo", Bytes{}, "FILE_ID.DIZ is empty"}}) {
        const release::ArchiveResult refused =
            release::WriteReleaseArchive(exe, diz2, ArchiveEntry{name, BytesOf("x")}, kWhen);
        EXPECT_NE(refused.error.find(says), std::string::npos) << refused.error;
        // A refusal returns no archive bytes at all, so a caller cannot mistake a partial archive
        // for a finished one.
        EXPECT_TRUE(refused.zip.empty());
    }
}

}  // namespace
