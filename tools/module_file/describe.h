// What a module holds and what of it the song plays, as lines of text
// (hsctool info; module_build's description of the built-in module).
#pragma once

#include <string>

#include "tools/module_file/load.h"

namespace module_file {

std::string DescribeModule(const CheckedModule& module);

}  // namespace module_file
