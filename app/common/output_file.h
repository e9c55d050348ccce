// Output files that are whole or absent. A file is written under a
// temporary name in the target's own folder and renamed over the target
// when complete, so a failed or interrupted write leaves whatever was at
// the target before. A target that exists and is not a regular file (a
// device such as /dev/null, a FIFO, a pipe's /dev/fd/N) is written in place.
// The target "-" is standard output, written in place as it is.
//
// The blocks can be written on a thread of their own (Writing::OnThread),
// so that a caller that makes output as it runs does not wait for the
// file system; failures are kept and reported as in the caller.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace app_common {

// "cannot write PATH: REASON", the reason being the OS's error text.
struct OutputError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The name of standard output as an output file's target.
inline constexpr std::string_view kStandardOutput = "-";
inline bool IsStandardOutput(const std::filesystem::path& target) { return target == kStandardOutput; }
// How an output is named in messages: its path, or "standard output".
std::string OutputName(const std::filesystem::path& target);

enum class Writing { InCaller, OnThread };

class OutputFile {
public:
    // Opens the temporary file (or the target in place); throws OutputError.
    explicit OutputFile(std::filesystem::path target, Writing writing = Writing::InCaller);
    // Without Commit the temporary file is removed and the target untouched.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Buffered. The first failure is kept; later writes do nothing.
    void Write(std::span<const std::uint8_t> bytes);
    void Write(std::string_view text);
    // Writes over bytes already written (a header completed at the end),
    // `offset` counted from the first byte this file wrote. Fails (ESPIPE)
    // where the target cannot seek: see CanSeek.
    void WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes);
    // Whether WriteAt can work: a file, or a target written in place that
    // seeks and does not append (a pipe or terminal does not).
    bool CanSeek() const { return canSeek_; }
    bool Failed() const;
    std::uint64_t Written() const { return written_; }

    // Flushes, closes and renames over the target; throws OutputError with
    // the first failure's reason.
    void Commit();

    const std::filesystem::path& Target() const { return target_; }

private:
    class BlockWriter;

    // Where a target written in place stands, and whether it can seek.
    void FindOrigin();
    void Flush();
    void Fail(int error);
    void Discard();
    // Waits for the blocks given to the writer thread; keeps its failure.
    void Drain();

    std::filesystem::path target_;
    std::filesystem::path final_;  // the target with symbolic links resolved
    std::filesystem::path temp_;   // empty: written in place
    int fd_ = -1;
    int slot_ = -1;  // in the list of temporary files removed on a fatal signal
    unsigned mode_ = 0;
    bool canSeek_ = true;
    std::uint64_t origin_ = 0;  // where the first byte went, in a target written in place
    int error_ = 0;  // errno of the first failure
    std::uint64_t written_ = 0;
    std::size_t capacity_ = 0;  // of the buffer, flushed when full
    std::vector<std::uint8_t> buffer_;
    std::unique_ptr<BlockWriter> writer_;  // with Writing::OnThread
};

// The file OutputFile writes for `target`: through symbolic links to the
// file they name (which need not exist yet), so that a link stays a link.
std::filesystem::path WrittenPath(const std::filesystem::path& target);

// Writes `bytes` as the whole of `target`; throws OutputError.
void WriteWholeFile(const std::filesystem::path& target, std::span<const std::uint8_t> bytes);
void WriteWholeFile(const std::filesystem::path& target, std::string_view text);

// Whether `target` can be written as OutputFile writes it: the OS's reason
// when not ("Is a directory", "No such file or directory", ...). A regular
// or new target is probed by making and removing a temporary file beside it.
std::optional<std::string> WhyNotWritable(const std::filesystem::path& target);

// Whether the directory `dir` can be made (or, when it exists, written in):
// the OS's reason when not.
std::optional<std::string> WhyNoDirectory(const std::filesystem::path& dir);

// Removes every temporary file still open. Async-signal-safe: for signal
// handlers that end the program.
void RemoveTemporaryFiles();

}  // namespace app_common
