// The intro program's work from its command line (intro's main, and
// introkit preview, which runs the same with --release).
#pragma once

#include <string_view>
#include <vector>

namespace app {

// Runs as `intro ARGS...` does; messages start with `name`. Returns the
// exit status.
int RunIntroCommand(const std::vector<std::string_view>& args, std::string_view name);

}  // namespace app
