// The BIOS and DOS state the machine keeps: the BIOS data area
// (data_area.h) and the interrupt vector table as a program finds it
// (vector_table.h). The services themselves are the machine's: int 10h in
// video_bios.cpp, int 16h in keyboard_bios.cpp, DOS in dos.cpp.
#pragma once

#include "data_area.h"
#include "vector_table.h"
