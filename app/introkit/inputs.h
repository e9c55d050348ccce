// The three inputs of a release and its name, read and checked: each left
// out is the built-in intro's. With --zip, the release archive's own two as
// well.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/introkit/command_line.h"
#include "tools/kit/kit.h"
#include "tools/release/archive.h"

namespace introkit {

// The built-in release's name (assets/release_name.txt), as its page shows it.
inline constexpr std::string_view kBuiltInName = QVN_RELEASE_NAME;

// The release's three, its name on its web page and, with --zip, the
// archive's own two.
struct ReleaseInputs : kit::Release {
    std::string name;                   // UTF-8
    std::vector<std::uint8_t> fileId;   // FILE_ID.DIZ's bytes; with --zip only
    std::optional<release::ArchiveEntry> groupText;  // --nfo, under its file's name
};

struct InputsResult {
    ReleaseInputs inputs;
    std::vector<std::string> errors;  // one line each, naming the file and the place
};

InputsResult ReadInputs(const MakeOptions& options);

}  // namespace introkit
