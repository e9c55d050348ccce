/*
 * Redraws one line of standard error in place, at limited intervals unless forced; drawn_ records
 * whether a line stands there that Finish must end or Clear must erase.
 */
#include "app/common/progress.h"

#include <unistd.h>

#include <cstdio>

namespace app_common {
namespace {

// Carriage return, the text, then "erase to the end of the line".
void Draw(const std::string& text) {
    const std::string line = "\r" + text + "\x1b[K";
    (void)!::write(STDERR_FILENO, line.data(), line.size());
}

}  // namespace

StatusLine::StatusLine() : terminal_(::isatty(STDERR_FILENO) == 1) {}

StatusLine::~StatusLine() { Clear(); }

bool StatusLine::Due() const { return terminal_ && std::chrono::steady_clock::now() - last_ >= kInterval; }

void StatusLine::Show(const std::string& text, bool force) {
    if (!terminal_ || (!force && !Due())) return;
    Draw(text);
    drawn_ = true;
    last_ = std::chrono::steady_clock::now();
}

void StatusLine::Finish() {
    if (!drawn_) return;
    (void)!::write(STDERR_FILENO, "\n", 1);
    // Makes the destructor's Clear do nothing, so the finished text stays on the terminal.
    drawn_ = false;
}

void StatusLine::Clear() {
    if (!drawn_) return;
    // Empty text leaves just the carriage return and the erase sequence.
    Draw("");
    (void)!::write(STDERR_FILENO, "\r", 1);
    drawn_ = false;
}

}  // namespace app_common
