// libpng reports errors through our error function, which longjmps back to
// the *Guarded function, via libpng's own jump buffer. What runs under it
// holds no object with a destructor; the output buffer is reserved up front
// at the most the PNG can take, so the write callback never allocates.

#include "readers/png_writer.h"

#include <png.h>

#include <csetjmp>

namespace readers {
namespace {

constexpr std::size_t rowStride(int side) { return 4 * static_cast<std::size_t>(side); }

struct Output {
  std::vector<std::uint8_t> bytes;
};

void writeOutput(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<Output*>(png_get_io_ptr(png));
  if (length > out->bytes.capacity() - out->bytes.size()) png_error(png, "output larger than reserved");
  out->bytes.insert(out->bytes.end(), data, data + length);
}

void flushOutput(png_structp) {}

[[noreturn]] void abandon(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void discardWarning(png_structp, png_const_charp) {}

// Deflate grows data by at most 5 bytes a 65535-byte block and libpng's
// image data chunks add 12 bytes every 8192: a hundredth of the filtered
// rows, plus room for the header chunks, covers both.
std::size_t mostEncodedLength(int side) {
  const std::size_t filteredRows = static_cast<std::size_t>(side) * (1 + rowStride(side));
  return filteredRows + filteredRows / 100 + 1024;
}

void encode(png_structp png, png_infop info, int side, ByteView bgra) {
  png_set_IHDR(png, info, static_cast<png_uint_32>(side), static_cast<png_uint_32>(side), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Paeth alone suits photos and soft edges, and level 3 writes within an
  // eighth of level 6's size for well under half its time: the PNG is most
  // of what the multi-size icon's conversion spends beyond reading.
  png_set_filter(png, 0, PNG_FILTER_PAETH);
  png_set_compression_level(png, 3);
  png_write_info(png, info);
  png_set_bgr(png);  // the image holds blue, green, red, alpha
  // libpng takes non-const rows but only reads them.
  for (int y = 0; y < side; ++y)
    png_write_row(png, const_cast<png_bytep>(bgra.data() + static_cast<std::size_t>(y) * rowStride(side)));
  png_write_end(png, nullptr);
}

bool encodeGuarded(png_structp png, png_infop info, int side, ByteView bgra) {
  if (setjmp(png_jmpbuf(png))) return false;
  encode(png, info, side, bgra);
  return true;
}

struct WriteStructs {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~WriteStructs() { png_destroy_write_struct(&png, &info); }
};

}  // namespace

std::optional<std::vector<std::uint8_t>> encodePng(int side, ByteView bgra) {
  if (side <= 0 || side > 65535 || bgra.size() != rowStride(side) * static_cast<std::size_t>(side)) return std::nullopt;
  WriteStructs structs;
  structs.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, abandon, discardWarning);
  if (structs.png == nullptr) return std::nullopt;
  structs.info = png_create_info_struct(structs.png);
  if (structs.info == nullptr) return std::nullopt;
  Output out;
  out.bytes.reserve(mostEncodedLength(side));
  png_set_write_fn(structs.png, &out, writeOutput, flushOutput);
  if (!encodeGuarded(structs.png, structs.info, side, bgra)) return std::nullopt;
  return std::move(out.bytes);
}

}  // namespace readers
