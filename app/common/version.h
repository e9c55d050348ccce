// What --version prints for both host programs.
#pragma once

#include <string>
#include <string_view>

namespace app_common {

// "intro 1.0\nOPL2 cores: ...\n": the program, the project's version and
// the OPL2 emulator cores the build has.
std::string VersionText(std::string_view program);

// The project's version, "1.0".
std::string_view ProjectVersion();

}  // namespace app_common
