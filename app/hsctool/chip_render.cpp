#include "app/hsctool/chip_render.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "app/common/output_file.h"
#include "app/common/version.h"
#include "app/hsctool/commands.h"
#include "app/hsctool/dro_file.h"
#include "app/hsctool/playback.h"
#include "app/hsctool/song_length.h"
#include "app/hsctool/vgm_file.h"

namespace hsctool {

int RenderChipFile(const CommandLine& line, const module_file::CheckedModule& module, const RenderFormat& format,
                   const SongLength& length) {
    const std::string& path = line.files[1];
    ChipWrites chip = CaptureWrites(module.bytes, {length.length, line.fadeAt, line.start, line.muted});
    // The DRO format holds no loop.
    if (format.kind == RenderKind::Vgm) chip.loop = length.loop;
    try {
        std::vector<std::uint8_t> bytes;
        if (format.kind == RenderKind::Vgm) {
            VgmNames names;
            names.track = std::filesystem::path(line.files[0]).stem().string();
            names.system = "IBM PC with AdLib";
            names.madeBy = "hsctool " + std::string(app_common::ProjectVersion());
            bytes = VgmFile(chip, names);
        } else {
            bytes = DroFile(chip);
        }
        app_common::WriteWholeFile(path, bytes);
    } catch (const std::runtime_error& e) {
        std::fprintf(stderr, "hsctool: %s\n", e.what());
        return kExitFailed;
    }
    return kExitDone;
}

}  // namespace hsctool
