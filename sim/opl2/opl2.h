// The OPL2 device as the rest of the simulated PC and its users see it: the
// chip behind 388h/389h (chip.h), the emulator cores that make its samples
// (core.h) and what its register writes become at a core (feed.h).
#pragma once

#include "chip.h"
#include "core.h"
#include "feed.h"
