// Standard output that keeps its first failure, so that a full device or a
// closed descriptor fails the command instead of passing in silence.
#pragma once

#include <string_view>

namespace hsctool {

class TextOut {
public:
    void Put(std::string_view text);
    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool Failed() const { return error_ != 0; }
    // Flushes; on a failure says why on stderr. Returns the exit status.
    int Finish();

private:
    int error_ = 0;  // errno of the first failure
};

}  // namespace hsctool
