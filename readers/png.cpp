// PNG reader over libpng 1.6.
//
// libpng reports errors through our error function, which longjmps back to
// the *Guarded function that called into it, via libpng's own jump buffer.
// What runs under them holds no object with a destructor, so the jump skips
// nothing; the caller owns the row buffer and the builder, and frees libpng's
// structures on every path.
//
// Every colour type and bit depth comes out as 8-bit BGRA, which read as a
// little-endian uint32 is 0xAARRGGBB. The file must run to its IEND chunk: a
// file cut anywhere is refused. Nothing is allocated for the picture until
// the file's image data could inflate to all of its rows. An eXIf chunk
// before the image data turns the picture upright as its rows arrive.
//
// A large picture is read on two threads. Inflating takes about as long as
// the rest, and libpng does both inside png_read_row, so a worker inflates
// the image data ahead and hands it to libpng on this thread as a copy of
// the file whose image data is stored instead of deflated: libpng then only
// copies it before unfiltering and converting the rows as always. The worker
// checks what libpng is no longer shown: the checksums of the critical
// chunks.
//
// The Adler-32 that ends the image data is never checked, on one thread or
// two: the chunks' CRC-32s already cover every byte of it, and computing it
// costs a tenth of inflating.

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

#include <png.h>
#include <zlib.h>

#include "readers/common.h"
#include "readers/orientation.h"
#include "readers/parallel.h"
#include "readers/readers.h"
#include "readers/reduce.h"

namespace readers {
namespace {

static_assert(std::endian::native == std::endian::little, "BGRA output assumes a little-endian host");

// Ancillary chunks are never used. libpng reads the few it still parses
// whole, so their length is capped (image data excepted).
constexpr png_alloc_size_t maxChunkBytes = 8 * 1024 * 1024;

// Chunks that carry text, profiles or other payloads of any length: skipped
// unread rather than parsed (several are compressed).
constexpr std::array<png_byte, 6 * 5> skippedChunks{
    'i', 'C', 'C', 'P', '\0', 'i', 'T', 'X', 't', '\0', 't', 'E', 'X', 't', '\0',
    'z', 'T', 'X', 't', '\0', 's', 'P', 'L', 'T', '\0', 'e', 'X', 'I', 'f', '\0',
};

// Room to spare, so that no real file is refused on a rounding.
constexpr std::uint64_t inflateAllowance = 1024;

void readInput(png_structp png, png_bytep out, png_size_t length) {
  if (static_cast<MemoryInput*>(png_get_io_ptr(png))->read(out, length) != length) png_error(png, "truncated");
}

[[noreturn]] void abandon(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void discardWarning(png_structp, png_const_charp) {}

// What the header says, once the transformations are set.
struct Layout {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  bool interlaced = false;
  PixelKind kind = PixelKind::Opaque;
  // The rows as stored, before inflating: a filter byte and the packed
  // pixels of each row, pass by pass when interlaced.
  std::uint64_t filteredBytes = 0;
};

std::uint64_t filteredSize(std::uint64_t width, std::uint64_t height, unsigned pixelBits) {
  return width == 0 || height == 0 ? 0 : height * (1 + (width * pixelBits + 7) / 8);
}

// The IDAT chunks' lengths, summed over the chunks wholly in the file.
std::uint64_t imageDataBytes(ByteView bytes) {
  constexpr std::size_t signatureSize = 8;
  constexpr std::size_t checksumSize = 4;
  const auto isType = [](ByteView type, const char* name) { return std::equal(name, name + 4, type.begin()); };
  ByteCursor in(bytes, ByteOrder::Big);
  in.skip(signatureSize);
  std::uint64_t sum = 0;
  for (;;) {
    const std::uint32_t length = in.u32();
    const ByteView type = in.bytes(4);
    in.skip(std::uint64_t{length} + checksumSize);
    if (!in.ok()) break;
    if (isType(type, "IDAT")) sum += length;
    if (isType(type, "IEND")) break;
  }
  return sum;
}

// The payload of an eXIf chunk before the first IDAT chunk, or nothing.
// Only there can it turn rows as they are decoded, and there the format
// wants it.
ByteView exifBeforeImageData(ByteView bytes) {
  constexpr std::size_t signatureSize = 8;
  constexpr std::size_t checksumSize = 4;
  const auto isType = [](ByteView type, const char* name) { return std::equal(name, name + 4, type.begin()); };
  ByteCursor in(bytes, ByteOrder::Big);
  in.skip(signatureSize);
  for (;;) {
    const std::uint32_t length = in.u32();
    const ByteView type = in.bytes(4);
    const ByteView data = in.bytes(length);
    in.skip(checksumSize);
    if (!in.ok() || isType(type, "IDAT") || isType(type, "IEND")) return {};
    if (isType(type, "eXIf")) return data;
  }
}

// Where decoded rows go: straight into the builder, or turned upright
// first (an interlaced pass's pixels then one by one, being apart).
struct RowSink {
  RasterBuilder& builder;
  OrientedRows* turned = nullptr;

  void put(int y, std::uint32_t* pixels, int count, int firstX = 0, int stepX = 1) {
    if (turned == nullptr) {
      builder.put(y, pixels, count, firstX, stepX);
    } else if (stepX == 1) {
      turned->put(y, pixels, count, firstX);
    } else {
      for (int i = 0; i < count; ++i) turned->put(y, pixels + i, 1, firstX + i * stepX);
    }
  }
};

// Refused with a reason, or the layout is filled in. libpng's own errors
// jump out of it.
const char* readHeader(png_structp png, png_infop info, Layout& layout) {
  png_set_user_limits(png, maxSide, maxSide);
  png_set_chunk_malloc_max(png, maxChunkBytes);
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, skippedChunks.data(), skippedChunks.size() / 5);
  png_read_info(png, info);

  int bitDepth = 0;
  int colourType = 0;
  int interlace = 0;
  png_get_IHDR(png, info, &layout.width, &layout.height, &bitDepth, &colourType, &interlace, nullptr, nullptr);
  if (!acceptableSize(layout.width, layout.height)) return "picture size out of range";
  const bool hasTransparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  layout.interlaced = interlace != PNG_INTERLACE_NONE;
  layout.kind = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || hasTransparency ? PixelKind::Alpha : PixelKind::Opaque;
  const unsigned pixelBits = static_cast<unsigned>(bitDepth) * png_get_channels(png, info);
  if (!layout.interlaced) {
    layout.filteredBytes = filteredSize(layout.width, layout.height, pixelBits);
  } else {
    for (int pass = 0; pass < 7; ++pass)
      layout.filteredBytes +=
          filteredSize(PNG_PASS_COLS(layout.width, pass), PNG_PASS_ROWS(layout.height, pass), pixelBits);
  }

  // Palette and low-depth grey to 8 bits, tRNS to an alpha channel.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_bgr(png);
  // Adds an opaque alpha byte only where the picture has none.
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  // No png_set_interlace_handling: an interlaced picture's rows come pass by
  // pass, each holding only that pass's pixels, which go straight to their
  // places instead of through a full-size buffer.
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != std::size_t{layout.width} * 4) return "unexpected row size";
  return nullptr;
}

// `row` holds a whole row of the picture.
void readRows(png_structp png, const Layout& layout, std::uint32_t* row, RowSink& out) {
  auto* bytes = reinterpret_cast<png_bytep>(row);
  if (!layout.interlaced) {
    for (png_uint_32 y = 0; y < layout.height; ++y) {
      png_read_row(png, bytes, nullptr);
      out.put(static_cast<int>(y), row, static_cast<int>(layout.width));
    }
  } else {
    for (int pass = 0; pass < 7; ++pass) {
      const png_uint_32 columns = PNG_PASS_COLS(layout.width, pass);
      const png_uint_32 rows = PNG_PASS_ROWS(layout.height, pass);
      if (columns == 0 || rows == 0) continue;  // libpng skips such a pass too
      for (png_uint_32 i = 0; i < rows; ++i) {
        png_read_row(png, bytes, nullptr);
        out.put(static_cast<int>(PNG_ROW_FROM_PASS_ROW(i, pass)), row, static_cast<int>(columns),
                static_cast<int>(PNG_PASS_START_COL(pass)), static_cast<int>(PNG_PASS_COL_OFFSET(pass)));
      }
    }
  }
  png_read_end(png, nullptr);
}

const char* readHeaderGuarded(png_structp png, png_infop info, Layout& layout) {
  if (setjmp(png_jmpbuf(png))) return "unreadable header";
  return readHeader(png, info, layout);
}

bool readRowsGuarded(png_structp png, const Layout& layout, std::uint32_t* row, RowSink& out) {
  if (setjmp(png_jmpbuf(png))) return false;
  readRows(png, layout, row, out);
  return true;
}

// libpng's read state: released together, the info with its reader.
struct ReadStructs {
  png_structp png = nullptr;
  png_infop info = nullptr;
};
void destroy(ReadStructs* structs) { png_destroy_read_struct(&structs->png, &structs->info, nullptr); }

// False when libpng is out of memory.
bool create(ReadStructs& structs) {
  structs.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, abandon, discardWarning);
  if (structs.png == nullptr) return false;
  png_set_option(structs.png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
  structs.info = png_create_info_struct(structs.png);
  return structs.info != nullptr;
}

// What libpng on this thread reads from.
struct PipeEnd {
  BytePipe& pipe;
  std::stop_token stop;
};

void readPipe(png_structp png, png_bytep out, png_size_t length) {
  auto* end = static_cast<PipeEnd*>(png_get_io_ptr(png));
  // Nothing with a destructor may live in this frame when png_error jumps.
  if (!end->pipe.read(out, length, end->stop)) png_error(png, "no more data from the inflating thread");
}

// The worker's half: walks the file's chunks, passes every chunk but IDAT
// on as it is, and in place of the IDAT chunks passes the image data
// inflated, as a zlib stream of stored blocks in IDAT chunks of its own.
// libpng is told not to check the critical chunks' checksums, so they are
// checked here. At most `filteredBytes` are
// inflated: past them libpng would drop the data anyway.
class Inflater {
 public:
  Inflater(ByteView bytes, std::uint64_t filteredBytes, BytePipe& pipe, const std::stop_token& stop)
      : bytes_(bytes), left_(filteredBytes), pipe_(pipe), stop_(stop) {}
  ~Inflater() {
    if (started_) inflateEnd(&stream_);
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  bool run() {
    constexpr std::size_t signatureSize = 8;
    constexpr std::size_t chunkOverhead = 12;  // length, type, checksum
    if (inflateInit(&stream_) != Z_OK || inflateValidate(&stream_, 0) != Z_OK) return false;
    started_ = true;
    std::size_t at = signatureSize;
    if (bytes_.size() < at || !pipe_.write(bytes_.data(), at, stop_)) return false;
    while (bytes_.size() - at >= chunkOverhead) {
      const std::uint8_t* chunk = bytes_.data() + at;
      const std::uint32_t length = be::get32(chunk);
      if (length > bytes_.size() - at - chunkOverhead) return false;
      const std::uint8_t* type = chunk + 4;
      const std::size_t whole = chunkOverhead + length;
      const bool critical = (type[0] & 0x20) == 0;
      if (critical && crc32(0, type, 4 + length) != be::get32(type + 4 + length)) return false;
      if (std::memcmp(type, "IDAT", 4) == 0) {
        if (!inflateChunk(type + 4, length)) return false;
      } else {
        if (!flush() || !pipe_.write(chunk, whole, stop_)) return false;
        if (std::memcmp(type, "IEND", 4) == 0) return true;
      }
      at += whole;
    }
    return false;  // no IEND
  }

 private:
  // A stored block holds at most this much.
  static constexpr std::size_t blockBytes = 65535;
  // zlib's header for a deflate stream with a 32 KiB window, no dictionary.
  static constexpr std::uint8_t zlibHeader[2] = {0x78, 0x01};

  bool inflateChunk(const std::uint8_t* data, std::uint32_t length) {
    stream_.next_in = const_cast<std::uint8_t*>(data);  // zlib reads through a non-const pointer
    stream_.avail_in = length;
    while (!ended_ && stream_.avail_in > 0) {
      const std::size_t room = static_cast<std::size_t>(std::min<std::uint64_t>(blockBytes - held_, left_));
      stream_.next_out = block_.data() + held_;
      stream_.avail_out = static_cast<uInt>(room);
      const int status = inflate(&stream_, Z_NO_FLUSH);
      if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) return false;
      const std::size_t made = room - stream_.avail_out;
      held_ += made;
      left_ -= made;
      if (status == Z_STREAM_END || left_ == 0) {
        ended_ = true;
        return flush();
      }
      if (held_ == blockBytes && !flush()) return false;
      if (status == Z_BUF_ERROR && made == 0) return false;
    }
    return true;
  }

  // Passes on what has been inflated as one IDAT chunk of stored blocks,
  // ending the stream when the image data has ended.
  bool flush() {
    if (held_ == 0 && !(ended_ && !finished_)) return true;
    std::uint8_t head[8 + sizeof zlibHeader + 5];
    std::size_t headSize = 8;
    std::memcpy(head + 4, "IDAT", 4);
    if (!headerSent_) {
      std::memcpy(head + headSize, zlibHeader, sizeof zlibHeader);
      headSize += sizeof zlibHeader;
      headerSent_ = true;
    }
    std::size_t dataSize = headSize - 8;
    if (held_ > 0) {
      head[headSize] = 0;  // a stored block, not the last: its length, then the length's complement
      le::put16(head + headSize + 1, static_cast<std::uint16_t>(held_));
      le::put16(head + headSize + 3, static_cast<std::uint16_t>(~held_));
      headSize += 5;
      dataSize += 5 + held_;
    }
    // An empty last block and the stream's Adler-32, which is not checked.
    constexpr std::uint8_t last[9] = {1, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0};
    const bool ends = ended_ && !finished_;
    if (ends) dataSize += sizeof last;
    be::put32(head, static_cast<std::uint32_t>(dataSize));
    constexpr std::uint8_t unchecked[4] = {};
    const bool written = pipe_.write(head, headSize, stop_) && pipe_.write(block_.data(), held_, stop_) &&
                         (!ends || pipe_.write(last, sizeof last, stop_)) && pipe_.write(unchecked, 4, stop_);
    held_ = 0;
    finished_ = finished_ || ends;
    return written;
  }

  ByteView bytes_;
  std::uint64_t left_;
  BytePipe& pipe_;
  const std::stop_token& stop_;
  z_stream stream_{};
  bool started_ = false;
  std::array<std::uint8_t, blockBytes> block_{};
  std::size_t held_ = 0;
  bool headerSent_ = false;
  bool ended_ = false;
  bool finished_ = false;
};

// The two-thread read: nothing when no worker could be started.
std::optional<bool> readPiped(ByteView bytes, const Layout& layout, RowSink& out) {
  // Four stored blocks: enough for the worker to run ahead, and small
  // beside the reduced picture.
  BytePipe pipe(std::size_t{256} << 10);
  return runBoth(
      [&](std::stop_token stop) {
        const BytePipe::Holder reading(pipe, BytePipe::End::reading);
        ReadStructs structs;
        const Owned<ReadStructs, destroy> release{&structs};
        if (!create(structs)) return false;
        PipeEnd end{pipe, std::move(stop)};
        png_set_read_fn(structs.png, &end, readPipe);
        png_set_crc_action(structs.png, PNG_CRC_QUIET_USE, PNG_CRC_DEFAULT);
        Layout piped;
        std::vector<std::uint32_t> row(layout.width);
        return readHeaderGuarded(structs.png, structs.info, piped) == nullptr && piped.width == layout.width &&
               piped.height == layout.height && piped.kind == layout.kind &&
               readRowsGuarded(structs.png, piped, row.data(), out);
      },
      [&](std::stop_token stop) {
        const BytePipe::Holder writing(pipe, BytePipe::End::writing);
        return Inflater(bytes, layout.filteredBytes, pipe, stop).run();
      },
      WorkerHalf::feedsCaller);
}

}  // namespace

Decoded readPng(ByteView bytes, int minSide) {
  ReadStructs structs;
  const Owned<ReadStructs, destroy> release{&structs};
  if (!create(structs)) return refuse("out of memory");

  MemoryInput input{bytes};
  png_set_read_fn(structs.png, &input, readInput);
  Layout layout;
  if (const char* refused = readHeaderGuarded(structs.png, structs.info, layout)) return refuse(refused);
  if (!dataCanFill(imageDataBytes(bytes), mostInflatedPerDeflatedByte, layout.filteredBytes, inflateAllowance))
    return refuse("too little image data for the picture");
  const Orientation orientation = exifOrientation(exifBeforeImageData(bytes));
  const auto upright = OrientedRows::uprightSize(orientation, static_cast<int>(layout.width),
                                                 static_cast<int>(layout.height));
  auto builder = RasterBuilder::create(upright.width, upright.height, layout.kind, minSide);
  if (!builder) return refuse("picture size out of range");
  OrientedRows turned(orientation, *builder);
  RowSink sink{*builder, orientation == Orientation::TopLeft ? nullptr : &turned};
  std::optional<bool> read;
  if (threadsFor(std::int64_t{layout.width} * layout.height) == 2) read = readPiped(bytes, layout, sink);
  if (!read) {
    std::vector<std::uint32_t> row(layout.width);
    read = readRowsGuarded(structs.png, layout, row.data(), sink);
  }
  if (!*read) return refuse("unreadable or truncated image data");
  return std::move(*builder).finish();
}

}  // namespace readers
