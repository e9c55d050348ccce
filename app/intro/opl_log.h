// The OPL2 register writes of a run as text, one line per write:
// virtual seconds with six decimals, register and value in hex ("1.234567 A0 6B").
#pragma once

#include <filesystem>
#include <string>

#include "app/common/output_file.h"
#include "sim/opl2/opl2.h"

namespace app {

std::string FormatOplWrite(const sim::Opl2::Write& write);

// The log written as the run goes, so that nothing of it is kept in memory.
class OplLogFile {
public:
    // Throws app_common::OutputError when the file cannot be made.
    explicit OplLogFile(const std::filesystem::path& path) : file_(path) {}

    void Add(const sim::Opl2::Write& write);
    // Throws app_common::OutputError when writing failed.
    void Close() { file_.Commit(); }

private:
    app_common::OutputFile file_;
};

}  // namespace app
