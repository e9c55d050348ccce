#include "platform/packed/unpack_blocks.h"

#include "platform/packed/unpack.h"

// Defined by the linker script around the section .packed_blocks.
extern "C" const platform::PackedBlock __packed_blocks_start[];
extern "C" const platform::PackedBlock __packed_blocks_end[];

namespace platform {

void UnpackBuiltInData() {
    for (const PackedBlock* block = __packed_blocks_start; block != __packed_blocks_end; ++block) {
        Unpack(block->packed, block->out);
    }
}

}  // namespace platform
