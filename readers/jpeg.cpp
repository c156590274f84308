// JPEG reader over libjpeg-turbo's IJG interface.
//
// libjpeg reports errors by calling error_exit, which must not return; ours
// longjmps back to decodeGuarded. Everything between that setjmp and a
// longjmp runs in decode(), which holds no object with a destructor, so the
// jump skips nothing that needed cleaning up. The caller destroys the
// decompressor on every path.
//
// Accepted: 8-bit greyscale, YCbCr and RGB, baseline, progressive or
// arithmetic-coded. The picture comes out upright by the EXIF orientation of
// its APP1 segment. Refused: CMYK and YCCK, other precisions, files that end
// before their last scan (libjpeg would pad them with grey and only warn),
// more than maxScans scans, pictures too large at the decoded scale.

#include <algorithm>
#include <array>
#include <bit>
#include <csetjmp>
#include <optional>
#include <vector>
#include <cstdio>  // jpeglib.h needs FILE and size_t declared first

#include <jerror.h>
#include <jpeglib.h>

#include "readers/common.h"
#include "readers/orientation.h"
#include "readers/readers.h"
#include "readers/reduce.h"

#if !defined(JCS_ALPHA_EXTENSIONS)
#error "the JPEG reader decodes straight to BGRA, which needs libjpeg-turbo"
#endif

namespace readers {
namespace {

// BGRA bytes read as a little-endian uint32 are 0xAARRGGBB.
static_assert(std::endian::native == std::endian::little, "JCS_EXT_BGRA output assumes a little-endian host");

// A progressive file may repeat scans, each one costing a pass over the whole
// picture; real encoders write a dozen or so.
constexpr int maxScans = 200;

// Progressive decoding keeps every coefficient of the full-size picture,
// whatever the output scale. Past this libjpeg fails instead of allocating.
constexpr long maxDecoderMemory = 512L * 1024 * 1024;
// Within that, the coefficients must be ones the file can hold: a block of
// 64 (128 bytes) costs at least a bit in each scan with Huffman coding.
// Arithmetic coding can go below that; only a picture of almost nothing but
// flat colour does, and it is refused.
constexpr long decoderMemoryPerFileByte = 8 * 128;
constexpr long decoderMemoryForAnyFile = 16L * 1024 * 1024;

long decoderMemoryFor(ByteView bytes) {
  const auto size = static_cast<long>(std::min<std::size_t>(bytes.size(), maxDecoderMemory));
  return std::min(maxDecoderMemory, decoderMemoryForAnyFile + decoderMemoryPerFileByte * size);
}

// Decoding does the full-size picture's work whatever the output scale, and
// an arithmetic-coded scan that meets a marker is padded without a warning:
// a few hundred bytes could otherwise ask for 65535 x 65535 and take minutes.
// At this size such a file takes a few seconds.
constexpr std::int64_t maxSourcePixels = 4 * maxPixels;

// APP1, where cameras write EXIF (at most 64 KiB, kept by libjpeg).
constexpr int exifMarker = JPEG_APP0 + 1;

// The most scanlines asked for in one call; libjpeg hands out at most its
// rec_outbuf_height (usually 1 or 2, at most 4) anyway.
constexpr JDIMENSION maxRowsPerCall = 16;

struct Session {
  jpeg_error_mgr errors{};
  jpeg_progress_mgr progress{};
  std::jmp_buf jump{};
  char message[JMSG_LENGTH_MAX] = {};  // libjpeg's words for why it gave up
};

[[noreturn]] void abandon(j_common_ptr cinfo) {
  auto* session = static_cast<Session*>(cinfo->client_data);
  cinfo->err->format_message(cinfo, session->message);
  std::longjmp(session->jump, 1);
}

// Warnings are quiet, except that running out of scan data is a failure:
// at the end of the file (JWRN_JPEG_EOF) or at a marker, such as the end of
// image right after a cut (JWRN_HIT_MARKER). Both would be padded with grey.
void emitMessage(j_common_ptr cinfo, int level) {
  const int code = cinfo->err->msg_code;
  if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER)) abandon(cinfo);
}

void discardMessage(j_common_ptr) {}

void limitScans(j_common_ptr cinfo) {
  if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number <= maxScans) return;
  auto* session = static_cast<Session*>(cinfo->client_data);
  std::snprintf(session->message, sizeof session->message, "more than %d scans", maxScans);
  std::longjmp(session->jump, 1);
}

// The largest reduction (1/8, 1/4, 1/2) that keeps both sides at least
// minSide; full size when none does or minSide is 0.
void chooseScale(jpeg_decompress_struct& cinfo, int minSide) {
  cinfo.scale_num = 1;
  if (minSide > 0) {
    const auto wanted = static_cast<JDIMENSION>(minSide);
    for (const unsigned denominator : {8u, 4u, 2u}) {
      cinfo.scale_denom = denominator;
      jpeg_calc_output_dimensions(&cinfo);
      if (cinfo.output_width >= wanted && cinfo.output_height >= wanted) return;
    }
  }
  cinfo.scale_denom = 1;
  jpeg_calc_output_dimensions(&cinfo);
}

// An arithmetic-coded scan that meets a marker is padded with zeros, without
// a warning: that is legal, as the decoder reads a little past the end of
// its data. A single scan that meets one (other than a restart marker) with
// more than that left to decode has run out of data, like a cut file.
// (Multiple scans are read whole before any row comes out.)
bool scanDataEndedEarly(jpeg_decompress_struct& cinfo) {
  const int marker = cinfo.unread_marker;
  if (!cinfo.arith_code || marker == 0 || (marker >= JPEG_RST0 && marker <= JPEG_RST0 + 7) ||
      jpeg_has_multiple_scans(&cinfo))
    return false;
  // Decoding runs up to two rows of MCUs ahead of the rows handed out,
  // for the smoothing of subsampled colours.
  const auto mcuRow = static_cast<JDIMENSION>(cinfo.max_v_samp_factor * cinfo.min_DCT_scaled_size);
  return cinfo.output_height - cinfo.output_scanline > 3 * mcuRow;
}

// The orientation of the first APP1 segment that holds EXIF.
Orientation orientationOf(const jpeg_decompress_struct& cinfo) {
  constexpr std::array<std::uint8_t, 6> exifStart{'E', 'x', 'i', 'f', 0, 0};
  for (jpeg_saved_marker_ptr m = cinfo.marker_list; m != nullptr; m = m->next) {
    const ByteView data(m->data, m->data_length);
    if (m->marker == exifMarker && data.size() >= exifStart.size() &&
        std::equal(exifStart.begin(), exifStart.end(), data.begin()))
      return exifOrientation(data.subspan(exifStart.size()));
  }
  return Orientation::TopLeft;
}

// What decode() fills in. It lives in the caller, outside the setjmp, since
// a longjmp skips destructors.
struct Job {
  jpeg_decompress_struct& cinfo;
  Session& session;
  ByteView bytes;
  int minSide;
  std::optional<RasterBuilder>& builder;
  std::vector<std::uint32_t>& rows;  // up to maxRowsPerCall rows as libjpeg writes them
  const char* refused = nullptr;
};

bool refuse(Job& job, const char* reason) {
  job.refused = reason;
  return false;
}

bool decode(Job& job) {
  jpeg_decompress_struct& cinfo = job.cinfo;
  jpeg_create_decompress(&cinfo);
  cinfo.progress = &job.session.progress;
  cinfo.mem->max_memory_to_use = decoderMemoryFor(job.bytes);
  jpeg_mem_src(&cinfo, job.bytes.data(), job.bytes.size());
  jpeg_save_markers(&cinfo, exifMarker, 0xFFFF);
  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) return refuse(job, "no image in the file");

  if (cinfo.data_precision != 8) return refuse(job, "precision other than 8 bits");
  if (std::int64_t{cinfo.image_width} * cinfo.image_height > maxSourcePixels)
    return refuse(job, "picture size out of range");
  if (cinfo.jpeg_color_space != JCS_GRAYSCALE && cinfo.jpeg_color_space != JCS_YCbCr &&
      cinfo.jpeg_color_space != JCS_RGB)
    return refuse(job, "unsupported colour space");
  cinfo.out_color_space = JCS_EXT_BGRA;
  chooseScale(cinfo, job.minSide);
  // Scaled by the DCT already: the builder keeps what it is given. Its
  // full-size raster grows as rows arrive, so a short file claiming a large
  // picture runs out of data, and is refused, long before all of it exists
  // (unless it is turned a quarter round: then rows fill columns).
  const Orientation orientation = orientationOf(cinfo);
  const auto upright = OrientedRows::uprightSize(orientation, static_cast<int>(cinfo.output_width),
                                                 static_cast<int>(cinfo.output_height));
  job.builder = RasterBuilder::create(upright.width, upright.height, PixelKind::Opaque, 0);
  if (!job.builder) return refuse(job, "picture size out of range");
  OrientedRows placed(orientation, *job.builder);

  jpeg_start_decompress(&cinfo);
  const JDIMENSION width = cinfo.output_width;
  job.rows.resize(std::size_t{width} * std::min(maxRowsPerCall, cinfo.output_height));
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW rows[maxRowsPerCall];
    const JDIMENSION first = cinfo.output_scanline;
    const JDIMENSION count = std::min(maxRowsPerCall, cinfo.output_height - first);
    for (JDIMENSION i = 0; i < count; ++i) rows[i] = reinterpret_cast<JSAMPROW>(job.rows.data() + i * width);
    const JDIMENSION read = jpeg_read_scanlines(&cinfo, rows, count);
    for (JDIMENSION i = 0; i < read; ++i)
      placed.put(static_cast<int>(first + i), job.rows.data() + i * width, static_cast<int>(width));
    if (scanDataEndedEarly(cinfo)) return refuse(job, "scan data ended early");
  }
  // Reads up to the end-of-image marker, so a file cut after its pixel data
  // still counts as truncated.
  jpeg_finish_decompress(&cinfo);
  return true;
}

bool decodeGuarded(Job& job) {
  if (setjmp(job.session.jump)) return refuse(job, job.session.message);
  return decode(job);
}

}  // namespace

Decoded readJpeg(ByteView bytes, int minSide) {
  Session session;
  jpeg_decompress_struct cinfo{};
  cinfo.err = jpeg_std_error(&session.errors);
  session.errors.error_exit = abandon;
  session.errors.emit_message = emitMessage;
  session.errors.output_message = discardMessage;
  session.progress.progress_monitor = limitScans;
  cinfo.client_data = &session;
  const Owned<jpeg_decompress_struct, jpeg_destroy_decompress> release{&cinfo};

  std::optional<RasterBuilder> builder;
  std::vector<std::uint32_t> rows;
  Job job{cinfo, session, bytes, minSide, builder, rows};
  if (!decodeGuarded(job)) return refuse(job.refused);
  return std::move(*builder).finish();
}

}  // namespace readers
