// The start-up step of a build that keeps its built-in data packed
// (INTRO.EXE): only such a build compiles this folder.
#pragma once

namespace platform {

// Unpacks every platform::PackedBlock of the section .packed_blocks, which
// the linker script brackets with __packed_blocks_start and
// __packed_blocks_end. Runs after BSS is zeroed (the storage it fills is BSS)
// and before anything reads the data.
void UnpackBuiltInData();

}  // namespace platform
