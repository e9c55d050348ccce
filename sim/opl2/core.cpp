/*
 * Maps a core choice to its factory; a value outside the enum gets Nuked.
 */
#include "core.h"

namespace sim {

std::unique_ptr<Opl2Core> MakeOpl2Core(Opl2::Core core) {
    switch (core) {
        case Opl2::Core::Nuked: return MakeNukedCore();
        case Opl2::Core::Fast: return MakeFastCore();
    }
    return MakeNukedCore();
}

}  // namespace sim
