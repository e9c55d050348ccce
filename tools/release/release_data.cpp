/*
 * Lays out a release's data for the program's segment and, in the other direction, checks data
 * read back from an EXE. InSegmentData relies on its caller having checked the sizes, while
 * CheckRelease assumes nothing about its input and reports the first fault it meets.
 */
#include "tools/release/release_data.h"

#include <cassert>

#include "formats/release_layout.h"
#include "tools/module_file/check.h"

namespace release {

std::vector<std::uint8_t> InSegmentData(std::span<const std::uint8_t> picture, std::span<const std::uint8_t> credit) {
    assert(picture.size() == formats::release::kPictureBytes);
    assert(credit.size() <= formats::release::kMaxCreditLength);
    std::vector<std::uint8_t> data(picture.begin(), picture.end());
    // The length limit asserted above keeps the count within one byte.
    data.push_back(static_cast<std::uint8_t>(credit.size()));
    data.insert(data.end(), credit.begin(), credit.end());
    return data;
}

std::string CheckRelease(const ProgramBytes& data) {
    namespace layout = formats::release;
    const auto& in = data.inSegment;
    // This must come first: it makes the count byte readable and keeps the subtraction in the next
    // message from wrapping below zero.
    if (in.size() <= layout::kCreditOffset) {
        return "the data in the program's segment is " + std::to_string(in.size()) +
               " bytes, too few for the title picture and the credit line";
    }
    const std::size_t credit = in[layout::kCreditOffset];
    // The size must match exactly, with no bytes left over: a count of 20 needs 4000 + 1 + 20 =
    // 4021 bytes.
    if (credit > layout::kMaxCreditLength || in.size() != layout::kCreditOffset + 1 + credit) {
        return "byte " + std::to_string(layout::kCreditOffset) + " of the data in the program's segment: a credit line of " +
               std::to_string(credit) + " characters in " + std::to_string(in.size() - layout::kCreditOffset - 1) +
               " bytes (at most " + std::to_string(layout::kMaxCreditLength) + ")";
    }
    const module_file::ModuleCheck module = module_file::CheckModule(data.farBlock);
    if (!module.error.empty()) return "byte " + std::to_string(module.at) + " of the music module: " + module.error;
    return {};
}

}  // namespace release
