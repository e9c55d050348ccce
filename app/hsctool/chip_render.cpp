#include "app/hsctool/chip_render.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "app/common/output_file.h"
#include "app/common/version.h"
#include "app/hsctool/dro_file.h"
#include "app/hsctool/vgm_file.h"

namespace hsctool {

int RenderChipFile(const RenderTarget& target, const module_file::CheckedModule& module, const RenderFormat& format,
                   const Playing& playing, std::optional<sim::Nanoseconds> loop) {
    ChipWrites chip = CaptureWrites(module.bytes, playing);
    // The DRO format holds no loop.
    if (format.kind == RenderKind::Vgm) chip.loop = loop;
    try {
        std::vector<std::uint8_t> bytes;
        if (format.kind == RenderKind::Vgm) {
            VgmNames names;
            names.track = std::filesystem::path(target.input).stem().string();
            names.system = "IBM PC with AdLib";
            names.madeBy = "hsctool " + std::string(app_common::ProjectVersion());
            bytes = VgmFile(chip, names);
        } else {
            bytes = DroFile(chip);
        }
        app_common::WriteWholeFile(target.output, bytes);
    } catch (const std::runtime_error& e) {
        std::fprintf(stderr, "hsctool: %s\n", e.what());
        return kExitFailed;
    }
    return kExitDone;
}

}  // namespace hsctool
