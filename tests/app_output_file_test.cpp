// Output files written on a thread of their own hold what the caller wrote,
// in order, and report a failure as those written in the caller do.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/common/output_file.h"
#include "tests/app_process.h"

namespace {

namespace fs = std::filesystem;

using app_common::OutputFile;
using app_common::Writing;

// Bytes that show a block out of order or lost: each its offset's low byte,
// mixed with the offset's second byte.
std::vector<std::uint8_t> Pattern(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i ^ (i >> 8) * 7);
    return bytes;
}

TEST(OutputFileOnThread, HoldsEveryWriteInOrderAndTheHeaderWrittenOverIt) {
    const app_test::ScratchDir dir("output_on_thread");
    const fs::path path = dir.Path() / "out.bin";
    const std::vector<std::uint8_t> bytes = Pattern(5'000'000);  // many buffers, more than the queue holds
    {
        OutputFile file(path, Writing::OnThread);
        for (std::size_t at = 0, step = 1; at < bytes.size(); at += step, step = step * 3 % 70'001 + 1) {
            file.Write(std::span(bytes).subspan(at, std::min(step, bytes.size() - at)));
        }
        const std::uint8_t header[4] = {'Q', 'V', 'N', '!'};
        file.WriteAt(0, header);
        EXPECT_EQ(file.Written(), bytes.size());
        EXPECT_FALSE(fs::exists(path)) << "the target appears before Commit";
        file.Commit();
    }
    std::vector<std::uint8_t> expected = bytes;
    std::copy_n("QVN!", 4, expected.begin());
    const std::string read = app_test::ReadFile(path);
    EXPECT_EQ(std::vector<std::uint8_t>(read.begin(), read.end()), expected);
    EXPECT_EQ(app_test::Entries(dir.Path()), std::vector<std::string>{"out.bin"});
}

TEST(OutputFileOnThread, AFailedWriteIsReportedAtCommitAndStopsTheWrites) {
    OutputFile file("/dev/full", Writing::OnThread);
    const std::vector<std::uint8_t> bytes = Pattern(1'000'000);
    file.Write(bytes);
    try {
        file.Commit();
        FAIL() << "Commit succeeded on a full device";
    } catch (const app_common::OutputError& e) {
        EXPECT_STREQ(e.what(), "cannot write /dev/full: No space left on device");
    }
    EXPECT_TRUE(file.Failed());
}

TEST(OutputFileOnThread, WithoutCommitLeavesNoFileBehind) {
    const app_test::ScratchDir dir("output_on_thread_dropped");
    {
        OutputFile file(dir.Path() / "out.bin", Writing::OnThread);
        file.Write(Pattern(3'000'000));
    }
    EXPECT_TRUE(app_test::Entries(dir.Path()).empty());
}

TEST(OutputFileName, AsLongAsTheFolderAllowsIsWrittenAndCheckedAsWritable) {
    const app_test::ScratchDir dir("output_long_name");
    // 255 bytes: ASCII, and two-byte characters that the temporary name cuts between.
    for (const std::string& name : {std::string(255, 'n'), "x" + [] {
             std::string umlauts;
             for (int i = 0; i < 127; ++i) umlauts += "\xC3\xA4";
             return umlauts;
         }()}) {
        const fs::path path = dir.Path() / name;
        EXPECT_EQ(app_common::WhyNotWritable(path), std::nullopt);
        app_common::WriteWholeFile(path, std::string_view("whole"));
        EXPECT_EQ(app_test::ReadFile(path), "whole");
        EXPECT_EQ(app_test::Entries(dir.Path()), std::vector<std::string>{name});
        fs::remove(path);
    }
    // One byte more is the OS's to refuse.
    EXPECT_EQ(app_common::WhyNotWritable(dir.Path() / std::string(256, 'n')), "File name too long");
}

}  // namespace
