// The few library functions compiled code calls on its own: block copies and
// fills, and the one error path of the standard headers in use.
#include <cstddef>
#include <string_view>

#include "platform/runtime.h"

extern "C" {

void* memcpy(void* to, const void* from, std::size_t count) {
    void* result = to;
    asm volatile("rep movsb" : "+D"(to), "+S"(from), "+c"(count) : : "memory");
    return result;
}

void* memset(void* to, int value, std::size_t count) {
    void* result = to;
    asm volatile("rep stosb" : "+D"(to), "+c"(count) : "a"(value) : "memory");
    return result;
}

void* memmove(void* to, const void* from, std::size_t count) {
    auto* d = static_cast<unsigned char*>(to);
    const auto* s = static_cast<const unsigned char*>(from);
    if (d <= s || d >= s + count) return memcpy(to, from, count);
    while (count-- > 0) d[count] = s[count];
    return to;
}

int memcmp(const void* a, const void* b, std::size_t count) {
    const auto* x = static_cast<const unsigned char*>(a);
    const auto* y = static_cast<const unsigned char*>(b);
    for (std::size_t i = 0; i < count; ++i) {
        if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
    }
    return 0;
}

std::size_t strlen(const char* text) {
    std::size_t length = 0;
    while (text[length] != '\0') ++length;
    return length;
}

}  // extern "C"

namespace std {

// A view taken out of range: the run time's range check error.
void __throw_out_of_range_fmt(const char*, ...) {
    platform::RunError(platform::kErrorRangeCheck, hw::CodeAddress(__builtin_return_address(0)));
}

}  // namespace std
