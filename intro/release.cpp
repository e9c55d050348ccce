#include "intro/release.h"

#include "formats/release_layout.h"

namespace intro {

Release ReleaseFrom(std::span<const std::uint8_t> inSegment, hw::FarPtr module) {
    namespace layout = formats::release;
    const std::uint8_t* credit = inSegment.data() + layout::kCreditOffset;
    // Views from a pointer and a length: substr would bring in an exception.
    return {inSegment.first(layout::kPictureBytes),
            std::string_view(reinterpret_cast<const char*>(credit + 1), *credit), module};
}

}  // namespace intro
