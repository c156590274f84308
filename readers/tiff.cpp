// TIFF reader over libtiff: the first directory only, in any layout libtiff's
// RGBA interface converts (strips or tiles, contiguous or planar, 1 to 16
// bits, palette, grey, RGB, and the rest it handles), with the compressions
// real pictures use.
//
// The pixels go to a RasterBuilder as they are decoded, so a large picture is
// reduced while it is read and its full-size raster never exists: striped
// pictures a scanline at a time, converted by the RGBA interface's own row
// routine; tiled, planar and subsampled ones a band of strips or tiles at a
// time. The RGBA interface would flip a picture only within each band, and
// never transposes, so the rows are placed upright here by the Orientation
// tag instead (orientation.h).
//
// Strips and tiles decode independently, so a large picture is read in two
// halves, split between strips or rows of tiles: a worker thread reads the
// lower half through a libtiff handle of its own into a band of the builder.
//
// The error and warning handlers are set per file, so reading never touches
// libtiff's process-wide handlers. An error while the pixels are read (a
// strip or tile that fails to decode), or a warning that libtiff went on past
// damage, refuses the picture, with libtiff's message as the reason; a
// warning that the file is merely old or odd does not (tiff_warnings.h).
// libtiff hands out alpha premultiplied, whichever kind the file stores; the
// raster wants it straight.
//
// libtiff drops a directory entry whose values lie past the end of the file
// and carries on, so a truncated file could still decode. Every entry of the
// first directory must lie wholly inside the file, or the file is refused.
// Nothing is allocated for the picture until the compressed data the file
// holds could decode to all of it, and each of libtiff's own allocations is
// capped by the strip or tile buffers the reading needs.

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include <tiffio.h>

#include "readers/common.h"
#include "readers/orientation.h"
#include "readers/parallel.h"
#include "readers/readers.h"
#include "readers/reduce.h"
#include "readers/tiff_warnings.h"

namespace readers {
namespace {

// libtiff's allocations besides strip and tile buffers and tables (codec
// state, colour maps, conversion tables) stay below this.
constexpr std::uint64_t smallAllocation = 1u << 20;

// Classic TIFF and BigTIFF differ only in the widths of these fields.
struct Layout {
  std::uint64_t firstDirectoryAt;  // where the header keeps its offset
  unsigned entryCountWidth;
  unsigned fieldWidth;             // a value count, an inline value or an offset
  std::uint64_t entrySize;
};
constexpr Layout classicLayout{4, 2, 4, 12};
constexpr Layout bigLayout{8, 8, 8, 20};

// Bytes per value of each field type; 0 for types libtiff ignores.
unsigned typeSize(std::uint64_t type) {
  switch (type) {
    case 1: case 2: case 6: case 7: return 1;                  // BYTE ASCII SBYTE UNDEFINED
    case 3: case 8: return 2;                                  // SHORT SSHORT
    case 4: case 9: case 11: case 13: return 4;                // LONG SLONG FLOAT IFD
    case 5: case 10: case 12: case 16: case 17: case 18: return 8;  // RATIONALs DOUBLE LONG8s IFD8
    default: return 0;
  }
}

bool firstDirectoryInsideFile(ByteView bytes) {
  ByteCursor in(bytes);
  const std::uint16_t order = in.u16();
  if (!in.ok() || (order != 0x4949 && order != 0x4D4D)) return false;
  in = ByteCursor(bytes, order == 0x4D4D ? ByteOrder::Big : ByteOrder::Little);
  const std::uint16_t version = in.skip(2).u16();
  if (!in.ok() || (version != 42 && version != 43)) return false;
  const Layout& layout = version == 42 ? classicLayout : bigLayout;

  const std::uint64_t directory = in.seek(layout.firstDirectoryAt).unsignedOf(layout.fieldWidth);
  const std::uint64_t count = in.seek(directory).unsignedOf(layout.entryCountWidth);
  if (!in.ok() || count > bytes.size() / layout.entrySize) return false;
  const std::uint64_t entries = directory + layout.entryCountWidth;
  // The entries, then the offset of the next directory.
  in.seek(entries + count * layout.entrySize).skip(layout.fieldWidth);
  if (!in.ok()) return false;

  for (std::uint64_t i = 0; i < count; ++i) {
    in.seek(entries + i * layout.entrySize + 2);
    const unsigned size = typeSize(in.u16());
    const std::uint64_t values = in.unsignedOf(layout.fieldWidth);
    const std::uint64_t offset = in.unsignedOf(layout.fieldWidth);
    if (size == 0) continue;
    if (values > bytes.size() / size) return false;
    const std::uint64_t length = values * size;
    if (length <= layout.fieldWidth) continue;  // stored in the entry itself
    if (offset > bytes.size() || length > bytes.size() - offset) return false;
  }
  return true;
}

MemoryInput& fileOf(thandle_t handle) { return *static_cast<MemoryInput*>(handle); }

tmsize_t readFile(thandle_t handle, void* buffer, tmsize_t wanted) {
  if (wanted <= 0) return 0;
  return static_cast<tmsize_t>(fileOf(handle).read(buffer, static_cast<std::uint64_t>(wanted)));
}

tmsize_t refuseWrite(thandle_t, void*, tmsize_t) { return 0; }

toff_t seekFile(thandle_t handle, toff_t offset, int whence) {
  MemoryInput& file = fileOf(handle);
  toff_t base = 0;
  switch (whence) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = file.position; break;
    case SEEK_END: base = file.bytes.size(); break;
    default: return static_cast<toff_t>(-1);
  }
  // A relative seek before the start wraps round to a huge offset.
  const toff_t target = base + offset;
  if (target > static_cast<toff_t>(INT64_MAX)) return static_cast<toff_t>(-1);
  file.position = target;
  return target;
}

int closeFile(thandle_t) { return 0; }

toff_t fileSize(thandle_t handle) { return fileOf(handle).bytes.size(); }

// libtiff maps real files read-only and never writes through a map it is
// reading, so handing it the caller's const bytes is safe.
int mapFile(thandle_t handle, void** base, toff_t* size) {
  MemoryInput& file = fileOf(handle);
  *base = const_cast<std::uint8_t*>(file.bytes.data());
  *size = file.bytes.size();
  return 1;
}

void unmapFile(thandle_t, void*, toff_t) {}

// libtiff 4.5's warnings, by the start of their format strings, that leave
// the pixels as the file means them.
constexpr std::string_view harmlessWarnings[] = {
    // An encoding older than the TIFF 6 one, which libtiff still decodes.
    "Old-style LZW codes, convert file",
    // A strip of complete data lacking only its end code.
    "LZWDecode: Strip %u not terminated with EOI code",
    // The progressive JPEG mode, not in TIFF's JPEG scheme but decoded.
    "The JPEG strip/tile is encoded with progressive mode",
    // A colour map of 8-bit values where TIFF has 16-bit ones.
    "Assuming 8-bit colormap",
    // Directory entries libtiff does not know, keeps out of order or
    // terminates itself: none of them is about the pixels.
    "Unknown field with tag %u (0x%x) encountered",
    "Invalid TIFF directory; tags are not sorted in ascending order",
    "ASCII value for tag \"%s\" does not end in null byte",
};

// libtiff's first complaint while reading the picture, kept as the reason
// to refuse it. A strip or tile that fails to decode is an error, or for
// CCITT data only a warning ("Premature EOL"), and either way libtiff may go
// on with garbage rows.
void keep(std::string& kept, const char* format, va_list args) {
  if (!kept.empty()) return;
  char message[160];
  std::vsnprintf(message, sizeof message, format, args);
  kept = message[0] != '\0' ? message : "undecodable data";
}

int keepError(TIFF*, void* data, const char*, const char* format, va_list args) {
  keep(*static_cast<std::string*>(data), format, args);
  return 1;
}

int keepWarning(TIFF*, void* data, const char*, const char* format, va_list args) {
  if (tiffWarningMeansDamage(format)) keep(*static_cast<std::string*>(data), format, args);
  return 1;
}

using TiffHandle = Owned<TIFF, TIFFClose>;

// `error` receives libtiff's first complaint.
TiffHandle open(MemoryInput& file, std::uint64_t largestAllocation, std::string& error) {
  file.position = 0;
  const Owned<TIFFOpenOptions, TIFFOpenOptionsFree> options{TIFFOpenOptionsAlloc()};
  if (!options) return nullptr;
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), keepError, &error);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), keepWarning, &error);
  TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), static_cast<tmsize_t>(largestAllocation));
  return TiffHandle{TIFFClientOpenExt("memory", "r", &file, readFile, refuseWrite, seekFile, closeFile, fileSize,
                                      mapFile, unmapFile, options.get())};
}

template <typename T>
T field(TIFF* tiff, ttag_t tag) {
  T value{};
  TIFFGetFieldDefaulted(tiff, tag, &value);
  return value;
}

// The most bytes one byte of the compressed data can decode to, or nothing
// for a compression this reader does not take. rowBytes is one decoded row.
std::optional<std::uint64_t> mostDecodedPerByte(TIFF* tiff, std::uint64_t rowBytes) {
  switch (field<std::uint16_t>(tiff, TIFFTAG_COMPRESSION)) {
    case COMPRESSION_NONE: return 1;
    case COMPRESSION_PACKBITS: return 64;  // a run of 128 bytes in 2
    case COMPRESSION_LZW: return 4096;     // a string of at most 4096 bytes per code of 9 bits or more
    case COMPRESSION_DEFLATE:
    case COMPRESSION_ADOBE_DEFLATE: return mostInflatedPerDeflatedByte;
    // One bit per block of 64 samples at the least (a progressive DC scan;
    // a baseline block takes two). Arithmetic coding could go further;
    // libtiff never writes it, and such a file is refused.
    case COMPRESSION_JPEG: return 512;
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4:
      if (field<std::uint16_t>(tiff, TIFFTAG_BITSPERSAMPLE) != 1 ||
          field<std::uint16_t>(tiff, TIFFTAG_SAMPLESPERPIXEL) != 1)
        return std::nullopt;
      return 8 * rowBytes;  // a row costs a bit at the least
    default: return std::nullopt;
  }
}

std::uint32_t stripOrTileCount(TIFF* tiff) {
  return TIFFIsTiled(tiff) ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
}

// The bytes of strip or tile i that lie inside the file.
std::uint64_t heldBytes(TIFF* tiff, std::uint32_t i, ByteView bytes) {
  const std::uint64_t offset = TIFFGetStrileOffset(tiff, i);
  if (offset >= bytes.size()) return 0;
  return std::min<std::uint64_t>(TIFFGetStrileByteCount(tiff, i), bytes.size() - offset);
}

// Planar pictures and subsampled colours go through the RGBA interface a band
// of strips or tiles at a time, which decodes into buffers of their size;
// the rest is read a scanline at a time.
bool readsInBands(TIFF* tiff) {
  return TIFFIsTiled(tiff) || field<std::uint16_t>(tiff, TIFFTAG_PLANARCONFIG) == PLANARCONFIG_SEPARATE ||
         (field<std::uint16_t>(tiff, TIFFTAG_PHOTOMETRIC) == PHOTOMETRIC_YCBCR &&
          field<std::uint16_t>(tiff, TIFFTAG_COMPRESSION) != COMPRESSION_JPEG);
}

// The largest single allocation libtiff needs to read this picture, or a
// refusal: its size is past the limits, its compression is not one this
// reader takes, or the compressed data the file holds could not decode to
// the whole picture.
Result<std::uint64_t> largestAllocation(TIFF* tiff, ByteView bytes) {
  const auto width = field<std::uint32_t>(tiff, TIFFTAG_IMAGEWIDTH);
  const auto height = field<std::uint32_t>(tiff, TIFFTAG_IMAGELENGTH);
  if (!acceptableSize(width, height)) return refuse("picture size out of range");
  const bool tiled = TIFFIsTiled(tiff);
  const std::uint64_t rowBytes = tiled ? TIFFTileRowSize64(tiff) : TIFFScanlineSize64(tiff);
  const std::uint64_t pieceBytes = tiled ? TIFFTileSize64(tiff) : TIFFStripSize64(tiff);
  const auto perByte = mostDecodedPerByte(tiff, rowBytes);
  if (!perByte) return refuse("unsupported compression");
  if (rowBytes == 0 || pieceBytes == 0) return refuse("empty rows");

  const std::uint32_t pieces = stripOrTileCount(tiff);
  const std::uint64_t planes = field<std::uint16_t>(tiff, TIFFTAG_PLANARCONFIG) == PLANARCONFIG_SEPARATE
                                   ? field<std::uint16_t>(tiff, TIFFTAG_SAMPLESPERPIXEL)
                                   : 1;
  std::uint64_t decoded = 0;
  if (tiled ? __builtin_mul_overflow(pieceBytes, std::uint64_t{pieces}, &decoded)
            : __builtin_mul_overflow(TIFFVStripSize64(tiff, height), planes, &decoded))
    return refuse("picture size out of range");
  std::uint64_t held = 0;
  std::uint64_t largestPiece = 0;
  for (std::uint32_t i = 0; i < pieces; ++i) {
    const std::uint64_t piece = heldBytes(tiff, i, bytes);
    held += piece;
    largestPiece = std::max(largestPiece, piece);
  }
  if (decoded == 0 || !dataCanFill(held, *perByte, decoded)) return refuse("too little data for the picture");

  // The strip and tile tables, a strip or tile as stored (copied when its
  // bits need reversing), and for bands the decoded strip or tile of up to
  // four planes at once.
  const std::uint64_t bandBuffer = readsInBands(tiff) ? std::min<std::uint64_t>(planes, 4) * pieceBytes : 0;
  return std::max({smallAllocation, 8 * std::uint64_t{pieces}, largestPiece, bandBuffer});
}

// What libtiff may allocate while it reads the directory alone: its tables,
// which lie in the file, take at most 8 bytes for each 2 they fill there.
std::uint64_t directoryAllocation(ByteView bytes) { return std::max<std::uint64_t>(smallAllocation, 4 * bytes.size()); }

// libtiff packs A, B, G, R from the high byte down, colours premultiplied.
std::uint32_t toStraightArgb(std::uint32_t abgr) {
  const std::uint32_t a = TIFFGetA(abgr);
  // Opaque pixels, nearly all of a photo, need no division.
  if (a == 255) return 0xFF000000u | TIFFGetR(abgr) << 16 | TIFFGetG(abgr) << 8 | TIFFGetB(abgr);
  if (a == 0) return 0;
  const auto straight = [a](std::uint32_t c) { return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a); };
  return a << 24 | straight(TIFFGetR(abgr)) << 16 | straight(TIFFGetG(abgr)) << 8 | straight(TIFFGetB(abgr));
}

// Stored rows as libtiff converted them, straightened in place and placed
// upright.
class Placement {
 public:
  explicit Placement(OrientedRows& rows) : rows_(rows) {}

  void put(std::uint32_t y, std::uint32_t* pixels) {
    const int width = rows_.storedWidth();
    std::transform(pixels, pixels + width, pixels, toStraightArgb);
    rows_.put(static_cast<int>(y), pixels, width);
  }

 private:
  OrientedRows& rows_;
};

// The stored rows [first, last) each half reads start a strip or a row of
// tiles; they are read in runs of this many.
std::uint32_t rowsPerPiece(TIFF* tiff, std::uint32_t height) {
  return std::clamp<std::uint32_t>(
      field<std::uint32_t>(tiff, TIFFIsTiled(tiff) ? TIFFTAG_TILELENGTH : TIFFTAG_ROWSPERSTRIP), 1, height);
}

struct Rows {
  std::uint32_t first = 0;
  std::uint32_t last = 0;
};

bool readScanlines(TIFF* tiff, TIFFRGBAImage& image, Placement& placement, Rows rows, const std::stop_token& stop) {
  const tmsize_t size = TIFFScanlineSize(tiff);
  if (size <= 0 || !image.isContig) return false;
  std::vector<unsigned char> samples(static_cast<std::size_t>(size));
  std::vector<std::uint32_t> row(image.width);
  for (std::uint32_t y = rows.first; y < rows.last; ++y) {
    if (stop.stop_requested() || TIFFReadScanline(tiff, samples.data(), y, 0) < 0) return false;
    image.put.contig(&image, row.data(), 0, y, image.width, 1, 0, 0, samples.data());
    placement.put(y, row.data());
  }
  return true;
}

bool readBands(TIFF* tiff, TIFFRGBAImage& image, Placement& placement, Rows rows, const std::stop_token& stop) {
  const std::uint32_t band = rowsPerPiece(tiff, image.height);
  std::vector<std::uint32_t> window(static_cast<std::size_t>(image.width) * band);
  for (std::uint32_t top = rows.first; top < rows.last; top += band) {
    const std::uint32_t count = std::min(band, rows.last - top);
    image.row_offset = static_cast<int>(top);
    if (stop.stop_requested() || !TIFFRGBAImageGet(&image, window.data(), image.width, count)) return false;
    for (std::uint32_t k = 0; k < count; ++k)
      placement.put(top + k, window.data() + static_cast<std::size_t>(k) * image.width);
  }
  return true;
}

// Stored rows `rows` of the picture that `image` was begun on, placed
// upright into `out`.
bool readRows(TIFF* tiff, TIFFRGBAImage& image, RasterBuilder& out, Rows rows, const std::stop_token& stop) {
  OrientedRows upright(orientationOf(image.orientation), out);
  Placement placement(upright);
  image.req_orientation = image.orientation;  // rows come as stored, placed here
  return readsInBands(tiff) ? readBands(tiff, image, placement, rows, stop)
                            : readScanlines(tiff, image, placement, rows, stop);
}

// The same through a handle of its own, for a second thread; `error`
// receives libtiff's first error message.
bool readRowsAlone(ByteView bytes, std::uint64_t largest, RasterBuilder& out, Rows rows, const std::stop_token& stop,
                   std::string& error) {
  MemoryInput file{bytes};
  const auto tiff = open(file, largest, error);
  if (!tiff) return false;
  char message[1024] = {};
  TIFFRGBAImage image{};
  if (!TIFFRGBAImageBegin(&image, tiff.get(), /*stoponerr=*/1, message)) return false;
  const Owned<TIFFRGBAImage, TIFFRGBAImageEnd> end{&image};
  error.clear();  // what the directory said was heard when the file was first opened
  return readRows(tiff.get(), image, out, rows, stop);
}

// The band of `out` that stored rows from `split` on land in.
RasterBuilder bandBelow(RasterBuilder& out, Orientation orientation, int split) {
  const int height = out.height();
  switch (orientation) {
    case Orientation::TopLeft:
    case Orientation::TopRight: return out.band(split, height);
    case Orientation::BottomRight:
    case Orientation::BottomLeft: return out.band(0, height - split);
    default: return out.band(0, height);  // stored rows run down upright columns
  }
}

// Both halves, the lower one on a worker, whose libtiff errors go to
// `workerError`: nothing when the picture is a single strip or row of
// tiles, or no worker could be started.
std::optional<bool> readInHalves(ByteView bytes, std::uint64_t largest, TIFF* tiff, TIFFRGBAImage& image,
                                 RasterBuilder& out, std::string& workerError) {
  const std::uint32_t piece = rowsPerPiece(tiff, image.height);
  const std::uint32_t pieces = (image.height + piece - 1) / piece;
  if (pieces < 2) return std::nullopt;
  const Rows upper{0, pieces / 2 * piece};
  const Rows lower{upper.last, image.height};
  RasterBuilder band = bandBelow(out, orientationOf(image.orientation), static_cast<int>(upper.last));
  const auto read = runBoth(
      [&](std::stop_token stop) { return readRows(tiff, image, out, upper, stop); },
      [&](std::stop_token stop) { return readRowsAlone(bytes, largest, band, lower, stop, workerError); },
      WorkerHalf::ownPart);
  if (read && *read) out.merge(band);
  return read;
}

}  // namespace

bool tiffWarningMeansDamage(std::string_view format) {
  return std::ranges::none_of(harmlessWarnings, [&](std::string_view harmless) { return format.starts_with(harmless); });
}

Decoded readTiff(ByteView bytes, int minSide) {
  if (!firstDirectoryInsideFile(bytes)) return refuse("first directory not inside the file");
  MemoryInput file{bytes};
  std::string error;
  Result<std::uint64_t> largest = refuse("unreadable directory");
  if (const auto directory = open(file, directoryAllocation(bytes), error))
    largest = largestAllocation(directory.get(), bytes);
  if (!largest) return largest.refusal();
  const auto tiff = open(file, *largest, error);
  if (!tiff) return refuse("unreadable directory");

  char message[1024] = {};
  if (!TIFFRGBAImageOK(tiff.get(), message)) return refuse(message);
  TIFFRGBAImage image{};
  if (!TIFFRGBAImageBegin(&image, tiff.get(), /*stoponerr=*/1, message)) return refuse(message);
  const Owned<TIFFRGBAImage, TIFFRGBAImageEnd> end{&image};
  const Orientation orientation = orientationOf(image.orientation);
  const auto upright =
      OrientedRows::uprightSize(orientation, static_cast<int>(image.width), static_cast<int>(image.height));
  auto builder = RasterBuilder::create(upright.width, upright.height,
                                       image.alpha != 0 ? PixelKind::Alpha : PixelKind::Opaque, minSide);
  if (!builder) return refuse("picture size out of range");

  error.clear();
  std::string workerError;
  std::optional<bool> read;
  if (threadsFor(std::int64_t{image.width} * image.height) == 2)
    read = readInHalves(bytes, *largest, tiff.get(), image, *builder, workerError);
  if (!read) read = readRows(tiff.get(), image, *builder, {0, image.height}, std::stop_token{});
  if (!error.empty()) return refuse(error);
  if (!workerError.empty()) return refuse(workerError);
  if (!*read) return refuse("undecodable data");
  return std::move(*builder).finish();
}

}  // namespace readers
