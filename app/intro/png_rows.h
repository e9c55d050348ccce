// An 8-bit RGB PNG written a row at a time, byte for byte as libpng writes
// one with its defaults (as WritePng's Small speed does): the "minimum sum
// of absolute differences" choice among the five filters for each row,
// deflate at zlib's default level with the filtered strategy, IDAT chunks
// of 8192 bytes, an sRGB chunk. Rows may come long before the height is
// known: the header is put in front at the end. So a picture whose rows
// come in over a run (the contact sheet) is mostly encoded by its end.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <span>
#include <vector>

namespace app {

class PngRows {
public:
    explicit PngRows(int width);
    ~PngRows();
    PngRows(const PngRows&) = delete;
    PngRows& operator=(const PngRows&) = delete;

    int Width() const { return width_; }
    int Rows() const { return rows_; }
    // The next row, width * 3 bytes.
    void Add(std::span<const std::uint8_t> row);
    // The whole file, with the rows added as its height. Once only.
    std::vector<std::uint8_t> Finish();

private:
    void Deflate(const std::uint8_t* data, std::size_t size, int flush);

    int width_;
    int rows_ = 0;
    std::vector<std::uint8_t> previous_;  // the last row as given (zeros before the first)
    std::vector<std::uint8_t> filtered_;  // filter byte and filtered row
    z_stream zstream_{};
    std::vector<std::uint8_t> idat_;  // the zlib stream so far
};

}  // namespace app
