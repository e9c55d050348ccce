// Progress of long work on one self-updating line of standard error, shown
// only when standard error is a terminal (a log file or pipe gets nothing).
#pragma once

#include <chrono>
#include <string>

namespace app_common {

class StatusLine {
public:
    // Redrawn at most this often; the last state is drawn by Finish.
    static constexpr std::chrono::milliseconds kInterval{100};

    StatusLine();
    // Clears the line if it was drawn.
    ~StatusLine();
    StatusLine(const StatusLine&) = delete;
    StatusLine& operator=(const StatusLine&) = delete;

    bool Shown() const { return terminal_; }
    // Whether a redraw is due; callers skip making the text when it is not.
    bool Due() const;
    // Draws `text` over the line (when due, or always with `force`).
    void Show(const std::string& text, bool force = false);
    // Leaves the last text standing and ends the line.
    void Finish();
    // Removes the line.
    void Clear();

private:
    bool terminal_ = false;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point last_{};
};

}  // namespace app_common
