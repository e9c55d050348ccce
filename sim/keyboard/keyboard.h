// The keyboard as the rest of the simulated PC and its users see it: the key
// table (key_table.h) and the BIOS buffer the keyboard interrupt fills
// (buffer.h).
#pragma once

#include "buffer.h"
#include "key_table.h"
