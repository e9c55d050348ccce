#include "app/intro/opl_log.h"

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace app {

std::string FormatOplWrite(const sim::Opl2::Write& write) {
    // Whole microseconds, so the decimals are exact rather than rounded doubles.
    const std::int64_t micros = write.time / sim::kMicrosecond;
    char line[64];
    std::snprintf(line, sizeof line, "%" PRId64 ".%06" PRId64 " %02X %02X", micros / 1'000'000, micros % 1'000'000,
                  write.reg, write.value);
    return line;
}

void WriteOplLog(const std::filesystem::path& path, const std::vector<sim::Opl2::Write>& writes) {
    std::ofstream out(path, std::ios::trunc);
    for (const auto& write : writes) out << FormatOplWrite(write) << '\n';
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace app
