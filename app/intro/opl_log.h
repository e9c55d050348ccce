// The OPL2 register writes of a run as text, one line per write:
// virtual seconds with six decimals, register and value in hex ("1.234567 A0 6B").
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "sim/opl2.h"

namespace app {

std::string FormatOplWrite(const sim::Opl2::Write& write);

// Throws std::runtime_error when the file cannot be written.
void WriteOplLog(const std::filesystem::path& path, const std::vector<sim::Opl2::Write>& writes);

}  // namespace app
