#include "tools/module_file/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace module_file {
namespace {

std::string KindOf(mode_t mode) {
    if (S_ISREG(mode)) return "";
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

}  // namespace

FileBytes ReadFileBytes(const std::string& path, std::size_t limit) {
    FileBytes file;
    // A FIFO is opened as every reader opens one, waiting for its writer;
    // anything else without waiting (a device that might wait for a carrier).
    struct stat before {};
    const bool fifo = ::stat(path.c_str(), &before) == 0 && S_ISFIFO(before.st_mode);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | (fifo ? 0 : O_NONBLOCK));
    if (fd < 0) {
        file.error = std::strerror(errno);
        return file;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        file.error = std::strerror(errno);
        ::close(fd);
        return file;
    }
    file.kind = KindOf(st.st_mode);
    if (S_ISREG(st.st_mode)) {
        file.size = static_cast<std::uint64_t>(st.st_size);
        if (*file.size > limit) {
            file.larger = true;
            ::close(fd);
            return file;
        }
    }
    // Reads from here on wait for data as usual (a pipe's writer).
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    file.bytes.resize(limit + 1);
    std::size_t got = 0;
    while (got < file.bytes.size()) {
        const ssize_t n = ::read(fd, file.bytes.data() + got, file.bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            file.error = std::strerror(errno);
            break;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    file.larger = file.error.empty() && got > limit;
    file.bytes.resize(file.error.empty() ? std::min(got, limit) : 0);
    return file;
}

}  // namespace module_file
