// The accurate core: Nuked OPL3 (CNemuopl) kept in its OPL2 mode.
//
// Measured: update() writes interleaved left/right 16-bit pairs at the chip
// rate; in OPL2 mode both sides carry the same signal, the right one a
// sample behind the left. The mono sample is their sum halved, rounded
// towards minus infinity (arithmetic shift), which for a single operator at
// full level spans about -4096..4096.
#include <algorithm>
#include <array>
#include <cstddef>

#include <adplug/nemuopl.h>

#include "core.h"

namespace sim {
namespace {

class NukedCore final : public Opl2Core {
public:
    NukedCore() : chip_(Opl2::kSampleRate) { chip_.init(); }

    void Write(std::uint8_t reg, std::uint8_t value) override { chip_.write(reg, value); }

    void Render(std::span<std::int16_t> out) override {
        while (!out.empty()) {
            const std::size_t n = std::min(out.size(), kChunk);
            chip_.update(stereo_.data(), static_cast<int>(n));
            for (std::size_t i = 0; i < n; ++i) {
                const int sum = stereo_[2 * i] + stereo_[2 * i + 1];
                out[i] = static_cast<std::int16_t>(sum >> 1);
            }
            out = out.subspan(n);
        }
    }

private:
    static constexpr std::size_t kChunk = 512;
    CNemuopl chip_;
    std::array<short, 2 * kChunk> stereo_{};
};

}  // namespace

std::unique_ptr<Opl2Core> MakeNukedCore() { return std::make_unique<NukedCore>(); }

}  // namespace sim
