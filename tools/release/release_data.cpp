#include "tools/release/release_data.h"

#include <cassert>

#include "formats/release_layout.h"

namespace release {

std::vector<std::uint8_t> InSegmentData(std::span<const std::uint8_t> picture, std::span<const std::uint8_t> credit) {
    assert(picture.size() == formats::release::kPictureBytes);
    assert(credit.size() <= formats::release::kMaxCreditLength);
    std::vector<std::uint8_t> data(picture.begin(), picture.end());
    data.push_back(static_cast<std::uint8_t>(credit.size()));
    data.insert(data.end(), credit.begin(), credit.end());
    return data;
}

}  // namespace release
