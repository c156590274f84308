// WebP reader over libwebp, still pictures and the first frame of an
// animation, lossy or lossless, with or without alpha.
//
// The demuxer checks the container and hands out the first frame's own
// bitstream, which must be long enough to fill the frame it claims. A frame that covers the whole picture is decoded straight into
// the result, through libwebp's own reduction when the caller needs less
// than the full size, so a large photo never exists at full size. An
// animation's first frame may cover only part of its canvas: it is decoded
// at its size and put in place through a RasterBuilder, the rest of the
// canvas transparent, as a player shows it before the first frame blends
// over nothing. An EXIF chunk's orientation turns the result upright, as
// image viewers show it.

#include <algorithm>
#include <array>
#include <vector>

#include <webp/decode.h>
#include <webp/demux.h>

#include "readers/common.h"
#include "readers/orientation.h"
#include "readers/readers.h"
#include "readers/reduce.h"

namespace readers {
namespace {

using DemuxHandle = Owned<WebPDemuxer, WebPDemuxDelete>;
using FrameRelease = Owned<WebPIterator, WebPDemuxReleaseIterator>;
using ChunkRelease = Owned<WebPChunkIterator, WebPDemuxReleaseChunkIterator>;

// The orientation in the EXIF chunk, if any. Some writers keep JPEG's
// "Exif\0\0" in front of the block.
Orientation orientationIn(const WebPDemuxer* demux) {
  WebPChunkIterator chunk{};
  if (!WebPDemuxGetChunk(demux, "EXIF", 1, &chunk)) return Orientation::TopLeft;
  const ChunkRelease release{&chunk};
  ByteView block(chunk.chunk.bytes, chunk.chunk.size);
  constexpr std::array<std::uint8_t, 6> jpegPrefix{'E', 'x', 'i', 'f', 0, 0};
  if (block.size() >= jpegPrefix.size() && std::equal(jpegPrefix.begin(), jpegPrefix.end(), block.begin()))
    block = block.subspan(jpegPrefix.size());
  return exifOrientation(block);
}

// The most pixels one byte of a frame's bitstream is taken to decode to,
// checked before anything of the frame's size is allocated. A lossy key
// frame spends at least a bit on the prediction modes of each 16 x 16
// macroblock. A lossless stream has no true bound, since pixels its codes
// give the same value cost no bits at all; libwebp holds a lossless
// picture whole at full size however much it is reduced, so a stream must
// hold at least as much as one that spends a bit on each copied run of 4096
// pixels packed 8 to a pixel. libwebp's own flattest pictures take a tenth
// of that: a 6000 x 4000 picture of one colour is 978 bytes lossless.
std::uint64_t mostPixelsPerByte(const WebPBitstreamFeatures& features) {
  constexpr int lossy = 1;
  constexpr std::uint64_t lossyBound = 8 * 16 * 16;
  constexpr std::uint64_t losslessBound = 8 * 4096 * 8;
  return features.format == lossy ? lossyBound : losslessBound;
}

// The picture as stored, turned upright.
Raster upright(Raster stored, Orientation orientation) {
  if (orientation == Orientation::TopLeft) return stored;
  const auto size = OrientedRows::uprightSize(orientation, stored.width, stored.height);
  auto builder = RasterBuilder::create(size.width, size.height, stored.kind, 0);
  if (!builder) return stored;  // as many pixels as the accepted `stored`: cannot fail
  OrientedRows rows(orientation, *builder);
  for (int y = 0; y < stored.height; ++y)
    rows.put(y, stored.argb.data() + static_cast<std::size_t>(y) * stored.width, stored.width);
  return std::move(*builder).finish();
}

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
  // The in-loop filter runs on a second thread while the next rows decode.
  config.options.use_threads = 1;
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

Decoded readWebp(ByteView bytes, int minSide) {
  const WebPData data{bytes.data(), bytes.size()};
  const DemuxHandle demux{WebPDemux(&data)};
  if (!demux) return refuse("not a whole WebP file");
  const auto width = static_cast<int>(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH));
  const auto height = static_cast<int>(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT));
  if (!acceptableSize(width, height)) return refuse("picture size out of range");

  WebPIterator first{};
  if (!WebPDemuxGetFrame(demux.get(), 1, &first)) return refuse("no frame");
  const FrameRelease release{&first};
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(first.fragment.bytes, first.fragment.size, &features) != VP8_STATUS_OK)
    return refuse("unreadable frame header");
  if (features.width != first.width || features.height != first.height)
    return refuse("frame size differs from its header");
  if (!dataCanFill(first.fragment.size, mostPixelsPerByte(features),
                   static_cast<std::uint64_t>(first.width) * static_cast<std::uint64_t>(first.height)))
    return refuse("too little image data for the picture");
  const bool wholeCanvas =
      first.x_offset == 0 && first.y_offset == 0 && first.width == width && first.height == height;
  const PixelKind kind = features.has_alpha || !wholeCanvas ? PixelKind::Alpha : PixelKind::Opaque;
  const Orientation orientation = orientationIn(demux.get());

  if (wholeCanvas) {
    const ReducedSize size = reducedSize(width, height, minSide);
    Raster raster;
    raster.width = size.width;
    raster.height = size.height;
    raster.kind = kind;
    if (!decodeInto(first.fragment, width, height, size, kind == PixelKind::Opaque, raster.argb))
      return refuse("undecodable image data");
    return upright(std::move(raster), orientation);
  }
  auto builder = RasterBuilder::create(width, height, kind, minSide);
  if (!builder) return refuse("picture size out of range");
  std::vector<std::uint32_t> pixels;
  if (!decodeInto(first.fragment, first.width, first.height, {first.width, first.height}, !features.has_alpha, pixels))
    return refuse("undecodable image data");
  for (int y = 0; y < first.height; ++y)
    builder->put(first.y_offset + y, pixels.data() + static_cast<std::size_t>(y) * first.width, first.width,
                 first.x_offset);
  return upright(std::move(*builder).finish(), orientation);
}

}  // namespace readers
