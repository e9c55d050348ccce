/*
 * Writes a DOS EXE around a code image and two data blocks, and reads the two blocks back out of
 * such an EXE. After the MZ header come the code image, a small data header and two packed
 * streams, first the program segment's and then the far block's. Writer and reader share the
 * offsets of formats/program_image.h, so a change of layout has to be made in both.
 */
#include "tools/release/exe_file.h"

#include "formats/program_image.h"
#include "tools/pack/pack.h"

namespace release {
namespace {

namespace image = formats::program_image;

// Rounds up: with 16-byte paragraphs, 0 bytes take 0, 1 byte takes 1 and 17 bytes take 2.
std::size_t Paragraphs(std::size_t bytes) { return (bytes + image::kParagraph - 1) / image::kParagraph; }

// Counterpart of Word: 0x1234 is stored as 34 12. The two bytes must already exist, and only the
// low 16 bits are kept, so the value has to fit in a word.
void PutWord(std::vector<std::uint8_t>& bytes, std::size_t at, std::size_t value) {
    bytes[at] = static_cast<std::uint8_t>(value);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

std::string N(std::size_t n) { return std::to_string(n); }

}  // namespace

// Checks the sizes and the packing first and builds the file only after that, so a result with an
// error holds no EXE bytes.
ExeResult WriteExe(const CodeImage& code, std::span<const std::uint8_t> inSegment,
                   std::span<const std::uint8_t> farBlock) {
    ExeResult result;
    if (inSegment.size() > code.dataCapacity) {
        result.error = "the data for the program's segment is " + N(inSegment.size()) +
                       " bytes; the code image has room for " + N(code.dataCapacity);
        return result;
    }
    const std::vector<std::uint8_t> nearStream = pack::Pack(inSegment);
    const std::vector<std::uint8_t> farStream = pack::Pack(farBlock);
    // Unpacks both streams again and compares them, so that a packing fault ends the build here
    // and not in the running program.
    if (!pack::UnpacksTo(nearStream, inSegment) || !pack::UnpacksTo(farStream, farBlock)) {
        result.error = "the packed data does not unpack back";
        return result;
    }
    // The streams start right after the data header, so their offset is also that header's size.
    const std::size_t dataBytes = image::kDataStreamsAt + nearStream.size() + farStream.size();
    const std::size_t farParagraphs = Paragraphs(farBlock.size());
    if (farBlock.size() > image::kMaxDataBytes || dataBytes > image::kMaxDataBytes) {
        result.error = "the packed data is " + N(dataBytes) + " bytes and the far block " + N(farBlock.size()) +
                       "; each must fit in one 64 KiB segment";
        return result;
    }

    const std::size_t segmentParagraphs = code.segmentTop / image::kParagraph;
    const std::size_t stackParagraphs = image::kStartupStackBytes / image::kParagraph;
    // Counted in paragraphs from the load address: room for the program's segment, the far block
    // and the packed data, with the start-up stack above them. A segment of 4096 bytes, a far
    // block of 4000 and 1000 bytes of packed data give 256 + 250 + 63 = 569.
    const std::size_t stackSegment = segmentParagraphs + farParagraphs + Paragraphs(dataBytes);
    const std::size_t memoryParagraphs = stackSegment + stackParagraphs;
    const std::size_t loadBytes = code.image.size() + dataBytes;
    const std::size_t fileBytes = image::kMzHeaderBytes + loadBytes;
    // What DOS must add to the loaded bytes. It cannot go below zero for a code image from
    // ReadCodeImage, whose size is in whole paragraphs and no larger than the segment top.
    const std::size_t extraParagraphs = memoryParagraphs - Paragraphs(loadBytes);

    std::vector<std::uint8_t>& exe = result.exe.bytes;
    exe.assign(image::kMzHeaderBytes, 0);
    PutWord(exe, image::kMzSignatureAt, image::kMzSignature);
    // A remainder of 0 stands for a full last page: with 512-byte pages, 1024 bytes give 2 pages
    // and 0, 1025 bytes give 3 pages and 1.
    PutWord(exe, image::kMzLastPageBytesAt, fileBytes % image::kMzPage);
    PutWord(exe, image::kMzPagesAt, (fileBytes + image::kMzPage - 1) / image::kMzPage);
    PutWord(exe, image::kMzRelocationsAt, 0);
    PutWord(exe, image::kMzHeaderParagraphsAt, image::kMzHeaderBytes / image::kParagraph);
    // Minimum and maximum are equal, so DOS either grants exactly this much or does not load the
    // program.
    PutWord(exe, image::kMzMinimumAllocationAt, extraParagraphs);
    PutWord(exe, image::kMzMaximumAllocationAt, extraParagraphs);
    // Stack and code segments are relative to where DOS loads the program, so they need no
    // relocation entries.
    PutWord(exe, image::kMzStackSegmentAt, stackSegment);
    PutWord(exe, image::kMzStackPointerAt, image::kStartupStackBytes);
    PutWord(exe, image::kMzEntryAt, code.entry);
    PutWord(exe, image::kMzCodeSegmentAt, 0);
    // With a relocation count of 0 the table has no entries to read, so its offset can point at
    // the field that holds the place of the program data.
    PutWord(exe, image::kMzRelocationTableAt, image::kMzProgramDataAt);
    PutWord(exe, image::kMzOverlayAt, 0);
    PutWord(exe, image::kMzProgramDataAt, code.image.size());
    exe.insert(exe.end(), code.image.begin(), code.image.end());

    std::vector<std::uint8_t> header(image::kDataStreamsAt);
    PutWord(header, image::kDataBytesAt, dataBytes);
    PutWord(header, image::kDataFarParagraphsAt, farParagraphs);
    exe.insert(exe.end(), header.begin(), header.end());
    exe.insert(exe.end(), nearStream.begin(), nearStream.end());
    exe.insert(exe.end(), farStream.begin(), farStream.end());
    // The program segment prefix lies in front of the loaded image and is not part of the
    // paragraphs counted above.
    result.exe.memoryBytes = static_cast<std::uint32_t>(image::kPspBytes + memoryParagraphs * image::kParagraph);
    return result;
}

// Follows the file from the front, each step relying on the sizes checked before it. The data is
// filled in only at the end, so a failed result carries just the error with its byte offset in the
// file.
ProgramBytesResult ReadProgramBytes(std::span<const std::uint8_t> exe) {
    ProgramBytesResult result;
    const auto fail = [&result](std::size_t at, const std::string& why) {
        result.error = "byte " + N(at) + ": " + why;
        return result;
    };
    if (exe.size() < image::kMzHeaderBytes || Word(exe, image::kMzSignatureAt) != image::kMzSignature) {
        return fail(0, "not a DOS EXE (no MZ header)");
    }
    const std::size_t pages = Word(exe, image::kMzPagesAt);
    const std::size_t lastPage = Word(exe, image::kMzLastPageBytesAt);
    // Reverses the writer's page count: 3 pages with 1 byte in the last are 1536 - 511 = 1025
    // bytes.
    const std::size_t fileBytes = pages * image::kMzPage - (lastPage == 0 ? 0 : image::kMzPage - lastPage);
    if (pages == 0 || lastPage >= image::kMzPage || fileBytes != exe.size()) {
        return fail(image::kMzPagesAt, "the header gives the file as " + N(fileBytes) + " bytes; it has " +
                                           N(exe.size()));
    }
    if (Word(exe, image::kMzHeaderParagraphsAt) * image::kParagraph != image::kMzHeaderBytes ||
        Word(exe, image::kMzRelocationsAt) != 0) {
        return fail(image::kMzHeaderParagraphsAt, "not an EXE of the kit (another header size, or relocations)");
    }
    const auto load = exe.subspan(image::kMzHeaderBytes);
    const std::size_t dataAt = Word(exe, image::kMzProgramDataAt);
    // The code image is padded to whole paragraphs, so the data must start on one, with room left
    // for its header before that is read.
    if (dataAt == 0 || dataAt % image::kParagraph != 0 || dataAt + image::kDataStreamsAt > load.size()) {
        return fail(image::kMzProgramDataAt, "not an EXE of the kit (no program data after the code)");
    }
    const auto data = load.subspan(dataAt);
    const std::size_t dataFileAt = image::kMzHeaderBytes + dataAt;
    if (Word(data, image::kDataBytesAt) != data.size()) {
        return fail(dataFileAt, "the program data gives itself as " + N(Word(data, image::kDataBytesAt)) +
                                    " bytes; " + N(data.size()) + " follow the code");
    }
    const std::size_t farLimit = Word(data, image::kDataFarParagraphsAt) * image::kParagraph;
    // The data header does not say where the first stream stops; the end found by unpacking it is
    // where the far block's stream begins.
    pack::CheckedUnpack inSegment = pack::UnpackChecked(data, image::kDataStreamsAt, image::kMaxDataBytes);
    if (!inSegment.error.empty()) return fail(dataFileAt + inSegment.end, inSegment.error);
    pack::CheckedUnpack farBlock = pack::UnpackChecked(data, inSegment.end, farLimit);
    if (!farBlock.error.empty()) return fail(dataFileAt + farBlock.end, farBlock.error);
    if (farBlock.end != data.size()) return fail(dataFileAt + farBlock.end, "bytes after the program data");
    // Unpacking only kept the far block from growing past the limit; this refuses one that is too
    // short. For 250 paragraphs, 3985 to 4000 bytes fit, while 3984 bytes make only 249.
    if (Paragraphs(farBlock.bytes.size()) * image::kParagraph != farLimit) {
        return fail(dataFileAt + image::kDataFarParagraphsAt, "the far block is " + N(farBlock.bytes.size()) +
                                                                  " bytes, not the " + N(farLimit / 16) +
                                                                  " paragraphs the data gives");
    }
    result.data = {std::move(inSegment.bytes), std::move(farBlock.bytes)};
    return result;
}

}  // namespace release
