// WebP reader over libwebp, still pictures and the first frame of an
// animation, lossy or lossless, with or without alpha.
//
// The demuxer checks the container and hands out the first frame's own
// bitstream. A frame that covers the whole picture is decoded straight into
// the result, through libwebp's own reduction when the caller needs less
// than the full size, so a large photo never exists at full size. An
// animation's first frame may cover only part of its canvas: it is decoded
// at its size and put in place through a RasterBuilder, the rest of the
// canvas transparent, as a player shows it before the first frame blends
// over nothing.

#include <memory>
#include <vector>

#include <webp/decode.h>
#include <webp/demux.h>

#include "toolkit/readers/readers.h"
#include "toolkit/readers/reduce.h"

namespace readers {
namespace {

struct DemuxDeleter {
  void operator()(WebPDemuxer* demux) const { WebPDemuxDelete(demux); }
};
using DemuxHandle = std::unique_ptr<WebPDemuxer, DemuxDeleter>;

struct FrameIterator {
  WebPIterator iterator{};
  ~FrameIterator() { WebPDemuxReleaseIterator(&iterator); }
};

// Decodes a bitstream whose size is width x height into `argb`, reduced to
// `size` by libwebp when that is smaller. BGRA bytes read as a little-endian
// uint32 are 0xAARRGGBB. A lossless stream that says it uses no alpha may
// still code some: `opaque` makes every pixel so, as its header promises.
bool decodeInto(const WebPData& bitstream, int width, int height, ReducedSize size, bool opaque,
                std::vector<std::uint32_t>& argb) {
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) return false;
  if (size.width != width || size.height != height) {
    config.options.use_scaling = 1;
    config.options.scaled_width = size.width;
    config.options.scaled_height = size.height;
  }
  argb.assign(static_cast<std::size_t>(size.width) * size.height, 0);
  config.output.colorspace = MODE_BGRA;
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = reinterpret_cast<std::uint8_t*>(argb.data());
  config.output.u.RGBA.stride = size.width * 4;
  config.output.u.RGBA.size = argb.size() * 4;
  const bool decoded = WebPDecode(bitstream.bytes, bitstream.size, &config) == VP8_STATUS_OK;
  WebPFreeDecBuffer(&config.output);
  if (decoded && opaque)
    for (std::uint32_t& pixel : argb) pixel |= 0xFF000000u;
  return decoded;
}

}  // namespace

std::optional<Raster> readWebp(ByteView bytes, int minSide) {
  const WebPData data{bytes.data(), bytes.size()};
  const DemuxHandle demux{WebPDemux(&data)};
  if (!demux) return std::nullopt;
  const auto width = static_cast<int>(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH));
  const auto height = static_cast<int>(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT));
  if (!acceptableSize(width, height)) return std::nullopt;

  FrameIterator frame;
  if (!WebPDemuxGetFrame(demux.get(), 1, &frame.iterator)) return std::nullopt;
  const WebPIterator& first = frame.iterator;
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(first.fragment.bytes, first.fragment.size, &features) != VP8_STATUS_OK) return std::nullopt;
  if (features.width != first.width || features.height != first.height) return std::nullopt;
  const bool wholeCanvas =
      first.x_offset == 0 && first.y_offset == 0 && first.width == width && first.height == height;
  const PixelKind kind = features.has_alpha || !wholeCanvas ? PixelKind::Alpha : PixelKind::Opaque;

  if (wholeCanvas) {
    const ReducedSize size = reducedSize(width, height, minSide);
    Raster raster;
    raster.width = size.width;
    raster.height = size.height;
    raster.kind = kind;
    if (!decodeInto(first.fragment, width, height, size, kind == PixelKind::Opaque, raster.argb)) return std::nullopt;
    return raster;
  }
  auto builder = RasterBuilder::create(width, height, kind, minSide);
  if (!builder) return std::nullopt;
  std::vector<std::uint32_t> pixels;
  if (!decodeInto(first.fragment, first.width, first.height, {first.width, first.height}, !features.has_alpha, pixels))
    return std::nullopt;
  for (int y = 0; y < first.height; ++y)
    builder->put(first.y_offset + y, pixels.data() + static_cast<std::size_t>(y) * first.width, first.width,
                 first.x_offset);
  return std::move(*builder).finish();
}

}  // namespace readers
