// An option's value on a command line, given as --name=value or as
// --name value: one reading for every program's options.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace app_common {

// The value of the option args[i], whose '=' is at `equals` (npos: none):
// what follows the '=', else the next argument, onto which `i` then moves;
// nullopt when there is neither.
template <class Argument>
std::optional<std::string_view> OptionValue(const std::vector<Argument>& args, std::size_t& i, std::size_t equals) {
    const std::string_view arg = args[i];
    if (equals != std::string_view::npos) return arg.substr(equals + 1);
    if (i + 1 < args.size()) return std::string_view(args[++i]);
    return std::nullopt;
}

}  // namespace app_common
