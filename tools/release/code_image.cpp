/*
 * Reads a code image file: signature, format version, header fields, then the body, which is
 * padded to the size the header gives. The header fields are stored before they are checked, so
 * the code may be partly filled on error and the error must be looked at first.
 */
#include "tools/release/code_image.h"

#include <algorithm>

#include "formats/program_image.h"

namespace release {

namespace image = formats::program_image;

CodeImageResult ReadCodeImage(std::span<const std::uint8_t> file) {
    CodeImageResult result;
    // The size test must come first, as neither std::equal nor Word checks bounds.
    if (file.size() < image::kCodeHeaderBytes ||
        !std::equal(std::begin(image::kCodeSignature), std::end(image::kCodeSignature), file.begin())) {
        result.error = "not a code image (no QVNC header)";
        return result;
    }
    if (Word(file, image::kCodeVersionAt) != image::kCodeVersion) {
        result.error = "a code image of format " + std::to_string(Word(file, image::kCodeVersionAt)) +
                       ", this kit reads format " + std::to_string(image::kCodeVersion);
        return result;
    }
    CodeImage& code = result.code;
    const std::size_t imageBytes = Word(file, image::kCodeImageBytesAt);
    code.segmentTop = Word(file, image::kCodeSegmentTopAt);
    code.entry = Word(file, image::kCodeEntryAt);
    code.dataCapacity = Word(file, image::kCodeDataCapacityAt);
    const auto body = file.subspan(image::kCodeHeaderBytes);
    // The body may be shorter than the image but not longer. WriteExe divides the segment top by
    // the paragraph size without rounding, so it must be a whole number of paragraphs. The entry
    // test also refuses an image of 0 bytes.
    if (imageBytes % image::kParagraph != 0 || body.size() > imageBytes || code.segmentTop < imageBytes ||
        code.segmentTop % image::kParagraph != 0 || code.entry >= imageBytes) {
        result.error = "a damaged code image (its header does not fit its " + std::to_string(file.size()) + " bytes)";
        return result;
    }
    // The linker's file ends with the last initialised byte; the image
    // runs on to a whole paragraph.
    code.image.assign(body.begin(), body.end());
    code.image.resize(imageBytes, 0);
    return result;
}

}  // namespace release
