/*
 * Writes to stdout and keeps the errno of the first failure; after that Put writes nothing more,
 * and Finish turns the kept error into a message and the exit status.
 */
#include "app/hsctool/text_out.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/hsctool/commands.h"

namespace hsctool {

void TextOut::Put(std::string_view text) {
    if (error_ != 0) return;
    // Cleared so that an old errno is not blamed; EIO stands in when none was set, since 0 means
    // no failure.
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) error_ = errno != 0 ? errno : EIO;
}

void TextOut::Printf(const char* format, ...) {
    char small[256];
    std::va_list args;
    va_start(args, format);
    std::va_list again;
    // The first vsnprintf uses up `args`, so a second pass needs its own copy.
    va_copy(again, args);
    const int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (n < 0) {
        va_end(again);
        return;
    }
    // `n` leaves out the closing zero: 255 characters still fit, 256 take the vector.
    if (static_cast<std::size_t>(n) < sizeof small) {
        va_end(again);
        Put({small, static_cast<std::size_t>(n)});
        return;
    }
    std::vector<char> large(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(large.data(), large.size(), format, again);
    va_end(again);
    Put({large.data(), static_cast<std::size_t>(n)});
}

int TextOut::Finish() {
    errno = 0;
    // Buffered text may fail only now; an earlier error is kept.
    if (std::fflush(stdout) != 0 && error_ == 0) error_ = errno != 0 ? errno : EIO;
    if (error_ == 0) return kExitDone;
    std::fprintf(stderr, "hsctool: cannot write standard output: %s\n", std::strerror(error_));
    return kExitFailed;
}

}  // namespace hsctool
