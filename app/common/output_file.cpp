#include "app/common/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include "app/common/worker.h"

namespace app_common {
namespace {

namespace fs = std::filesystem;

// Files are written in large blocks; a pipe, FIFO or device in small ones,
// so that a reader at the other end follows as the output comes.
constexpr std::size_t kFileBufferBytes = 64 * 1024;
constexpr std::size_t kStreamBufferBytes = 4 * 1024;

// Blocks held by the writer thread before the caller waits for room: 4 MiB
// of file buffers; and the buffers of blocks written kept for the next.
constexpr std::size_t kMaxQueuedBlocks = 64;
constexpr std::size_t kSpareBlocks = 2;

std::string Reason(int error) { return std::strerror(error); }

// Writes all of `bytes` to `fd`, where it stands or from offset `at`: 0, or
// the errno of the failure.
int WriteAll(int fd, std::span<const std::uint8_t> bytes, std::optional<std::uint64_t> at = std::nullopt) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = at ? ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(*at + done))
                             : ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : EIO;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

OutputError CannotWrite(const fs::path& path, int error) {
    return OutputError("cannot write " + OutputName(path) + ": " + Reason(error));
}

// The temporary files of open outputs, for RemoveTemporaryFiles. A slot is
// claimed (1), filled and then published (2); a signal handler reads only
// published slots and never allocates.
constexpr int kSlots = 16;
struct Slot {
    std::atomic<int> state{0};
    char path[PATH_MAX];
};
Slot gSlots[kSlots];
static_assert(std::atomic<int>::is_always_lock_free);

int Publish(const std::string& path) {
    if (path.size() >= PATH_MAX) return -1;
    for (int i = 0; i < kSlots; ++i) {
        int expected = 0;
        if (!gSlots[i].state.compare_exchange_strong(expected, 1)) continue;
        std::memcpy(gSlots[i].path, path.c_str(), path.size() + 1);
        gSlots[i].state.store(2);
        return i;
    }
    return -1;  // more open outputs than slots: that one is not cleaned up on a signal
}

void Withdraw(int slot) {
    if (slot >= 0) gSlots[slot].state.store(0);
}

unsigned NewFileMode() {
    static const unsigned kMode = [] {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return 0666u & ~static_cast<unsigned>(mask);
    }();
    return kMode;
}

}  // namespace

fs::path WrittenPath(const fs::path& target) {
    fs::path path = target;
    constexpr int kMaxLinks = 40;  // as the kernel follows at most
    for (int i = 0; i < kMaxLinks; ++i) {
        std::error_code error;
        if (!fs::is_symlink(path, error)) return path;
        const fs::path next = fs::read_symlink(path, error);
        if (error) return path;
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    return path;
}

namespace {

// ".NAME.XXXXXX" beside `final`; NAME shortened (at a character's start) so
// that the temporary name is no longer than the folder allows, as `final`
// itself may be.
fs::path TemporaryPattern(const fs::path& final) {
    constexpr std::string_view kSuffix = ".XXXXXX";
    const fs::path dir = final.parent_path().empty() ? fs::path(".") : final.parent_path();
    const long longest = ::pathconf(dir.c_str(), _PC_NAME_MAX);
    const std::size_t limit = longest > 0 ? static_cast<std::size_t>(longest) : NAME_MAX;
    const std::size_t room = limit > 1 + kSuffix.size() ? limit - 1 - kSuffix.size() : 0;
    std::string stem = final.filename().string();
    if (stem.size() > room) {
        std::size_t cut = room;
        // Not inside a UTF-8 sequence: back to the byte that starts it.
        while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) --cut;
        stem.resize(cut);
    }
    return dir / ("." + stem + std::string(kSuffix));
}

// mkstemp on `pattern`; the name made is left in `pattern`.
int MakeTemporary(std::string& pattern) { return ::mkostemp(pattern.data(), O_CLOEXEC); }

// Makes and removes a file named after `pattern`: the OS's reason when it cannot.
std::optional<std::string> ProbeFile(std::string pattern) {
    const int fd = MakeTemporary(pattern);
    if (fd < 0) return Reason(errno);
    ::close(fd);
    ::unlink(pattern.c_str());
    return std::nullopt;
}

// A failed write of the block writer: the errno, kept as the file's failure.
struct BlockFailed {
    int error;
};

}  // namespace

std::string OutputName(const fs::path& target) {
    return IsStandardOutput(target) ? "standard output" : target.string();
}

// Writes the blocks it is given to the file on a thread of its own, in order.
class OutputFile::BlockWriter : public Worker<std::vector<std::uint8_t>> {
public:
    using Worker::Worker;
};

OutputFile::OutputFile(fs::path target, Writing writing) : target_(std::move(target)) {
    struct stat st {};
    if (IsStandardOutput(target_)) {
        // A descriptor of its own, so that closing it leaves standard output open.
        fd_ = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
        if (fd_ < 0) throw CannotWrite(target_, errno);
        capacity_ = kStreamBufferBytes;
        FindOrigin();
    } else if (::stat(target_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        if (S_ISDIR(st.st_mode)) throw CannotWrite(target_, EISDIR);
        fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (fd_ < 0) throw CannotWrite(target_, errno);
        capacity_ = kStreamBufferBytes;
        FindOrigin();
    } else {
        final_ = WrittenPath(target_);
        // The permissions of the file replaced (without set-id bits), else a new file's.
        mode_ = ::stat(final_.c_str(), &st) == 0 ? st.st_mode & 0777 : NewFileMode();
        std::string name = TemporaryPattern(final_).string();
        fd_ = MakeTemporary(name);
        if (fd_ < 0) throw CannotWrite(target_, errno);
        temp_ = name;
        slot_ = Publish(name);
        capacity_ = kFileBufferBytes;
    }
    buffer_.reserve(capacity_);
    if (writing == Writing::OnThread) {
        try {
            // After a failure the rest is dropped; the first failure's errno is kept.
            writer_ = std::make_unique<BlockWriter>(
                WorkerSettings{.name = "file writer", .maxHeld = kMaxQueuedBlocks, .spares = kSpareBlocks},
                [fd = fd_](std::vector<std::uint8_t>& block) {
                    if (const int error = WriteAll(fd, block); error != 0) throw BlockFailed{error};
                });
        } catch (...) {
            Discard();
            throw;
        }
    }
}

OutputFile::~OutputFile() { Discard(); }

void OutputFile::FindOrigin() {
    // A target that appends puts every write at its end, whatever the offset.
    const off_t at = ::lseek(fd_, 0, SEEK_CUR);
    const int flags = ::fcntl(fd_, F_GETFL);
    canSeek_ = at >= 0 && flags >= 0 && (flags & O_APPEND) == 0;
    origin_ = canSeek_ ? static_cast<std::uint64_t>(at) : 0;
}

bool OutputFile::Failed() const { return error_ != 0 || (writer_ && writer_->Failed()); }

void OutputFile::Discard() {
    writer_.reset();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
    Withdraw(slot_);
    slot_ = -1;
}

void OutputFile::Fail(int error) {
    if (error_ == 0) error_ = error;
    buffer_.clear();
}

void OutputFile::Flush() {
    if (buffer_.empty()) return;
    if (writer_) {
        try {
            writer_->Add(std::move(buffer_));
        } catch (const BlockFailed& failed) {
            Fail(failed.error);
        }
        // The storage of a block written, when there is one.
        buffer_ = writer_->Spare();
        buffer_.clear();
        buffer_.reserve(capacity_);
        return;
    }
    if (error_ == 0) {
        if (const int error = WriteAll(fd_, buffer_); error != 0) Fail(error);
    }
    buffer_.clear();
}

void OutputFile::Drain() {
    if (!writer_) return;
    try {
        writer_->Finish();
    } catch (const BlockFailed& failed) {
        Fail(failed.error);
    }
}

void OutputFile::Write(std::span<const std::uint8_t> bytes) {
    if (Failed() || fd_ < 0) return;
    written_ += bytes.size();
    if (buffer_.size() + bytes.size() > capacity_) Flush();
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    if (buffer_.size() >= capacity_) Flush();
}

void OutputFile::Write(std::string_view text) {
    Write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void OutputFile::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    if (Failed() || fd_ < 0) return;
    Flush();
    Drain();
    if (error_ == 0 && !canSeek_) Fail(ESPIPE);
    if (error_ == 0) {
        if (const int error = WriteAll(fd_, bytes, origin_ + offset); error != 0) Fail(error);
    }
}

void OutputFile::Commit() {
    if (fd_ < 0) throw OutputError("cannot write " + OutputName(target_) + ": already closed");
    Flush();
    Drain();
    writer_.reset();
    if (error_ == 0 && !temp_.empty() && ::fchmod(fd_, static_cast<mode_t>(mode_)) != 0) Fail(errno);
    if (::close(fd_) != 0 && error_ == 0) Fail(errno);
    fd_ = -1;
    if (error_ == 0 && !temp_.empty()) {
        if (::rename(temp_.c_str(), final_.c_str()) != 0) Fail(errno);
        else temp_.clear();
    }
    Discard();
    if (error_ != 0) throw CannotWrite(target_, error_);
}

void WriteWholeFile(const fs::path& target, std::span<const std::uint8_t> bytes) {
    OutputFile file(target);
    file.Write(bytes);
    file.Commit();
}

void WriteWholeFile(const fs::path& target, std::string_view text) {
    WriteWholeFile(target, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::optional<std::string> WhyNotWritable(const fs::path& target) {
    struct stat st {};
    if (IsStandardOutput(target)) {
        const int flags = ::fcntl(STDOUT_FILENO, F_GETFL);
        if (flags < 0) return Reason(errno);
        if ((flags & O_ACCMODE) == O_RDONLY) return Reason(EBADF);  // closed, and /dev/null put in its place
        return std::nullopt;
    }
    if (::stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return Reason(EISDIR);
        if (::access(target.c_str(), W_OK) != 0) return Reason(errno);
        if (!S_ISREG(st.st_mode)) return std::nullopt;
    } else if (errno != ENOENT) {
        return Reason(errno);
    }
    return ProbeFile(TemporaryPattern(WrittenPath(target)).string());
}

std::optional<std::string> WhyNoDirectory(const fs::path& dir) {
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode)) return Reason(ENOTDIR);
        return ProbeFile((dir / ".probe.XXXXXX").string());
    }
    if (errno != ENOENT) return Reason(errno);
    // The nearest folder that exists must take a new directory.
    fs::path parent = dir.lexically_normal();
    if (!parent.has_filename()) parent = parent.parent_path();
    do {
        parent = parent.parent_path();
    } while (!parent.empty() && ::stat(parent.c_str(), &st) != 0 && errno == ENOENT);
    if (parent.empty()) parent = ".";
    else if (::stat(parent.c_str(), &st) != 0) return Reason(errno);
    else if (!S_ISDIR(st.st_mode)) return Reason(ENOTDIR);
    std::string probe = (parent / ".probe.XXXXXX").string();
    if (::mkdtemp(probe.data()) == nullptr) return Reason(errno);
    ::rmdir(probe.c_str());
    return std::nullopt;
}

void RemoveTemporaryFiles() {
    for (Slot& slot : gSlots) {
        if (slot.state.load() == 2) ::unlink(slot.path);
    }
}

}  // namespace app_common
