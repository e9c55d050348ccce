// The fast core: the DOSBox OPL emulator (CWemuopl), mono 16-bit at the chip
// rate. Measured: update() writes exactly one short per sample; a single
// operator at full level spans about -4096..4096, as the accurate core.
#include <algorithm>
#include <cstddef>

#include <adplug/wemuopl.h>

#include "core.h"

namespace sim {
namespace {

class FastCore final : public Opl2Core {
public:
    FastCore() : chip_(Opl2::kSampleRate, true, false) { chip_.init(); }

    void Write(std::uint8_t reg, std::uint8_t value) override { chip_.write(reg, value); }

    void Render(std::span<std::int16_t> out) override {
        while (!out.empty()) {
            const std::size_t n = std::min(out.size(), kChunk);
            chip_.update(out.data(), static_cast<int>(n));
            out = out.subspan(n);
        }
    }

private:
    static constexpr std::size_t kChunk = 512;
    CWemuopl chip_;
};

}  // namespace

std::unique_ptr<Opl2Core> MakeFastCore() { return std::make_unique<FastCore>(); }

}  // namespace sim
