#include "app/intro/opl_log.h"

#include <cinttypes>
#include <cstdio>

namespace app {

std::string FormatOplWrite(const sim::Opl2::Write& write) {
    // Whole microseconds, so the decimals are exact rather than rounded doubles.
    const std::int64_t micros = write.time / sim::kMicrosecond;
    char line[64];
    std::snprintf(line, sizeof line, "%" PRId64 ".%06" PRId64 " %02X %02X", micros / 1'000'000, micros % 1'000'000,
                  write.reg, write.value);
    return line;
}

void OplLogFile::Add(const sim::Opl2::Write& write) {
    std::string line = FormatOplWrite(write);
    line += '\n';
    file_.Write(line);
}

}  // namespace app
