// The built-in release, the kit's default for each input left out: the
// built-in intro's own picture, credit line and module.
#pragma once

#include "tools/kit/kit.h"

namespace kit {

Release BuiltInRelease();

}  // namespace kit
