// HEIC and AVIF over libheif (HEVC through libde265, AV1 through dav1d), in
// the drawing helper: the primary image, with its alpha.
//
// libheif applies the file's own rotation, mirroring and cropping (irot,
// imir, clap), which is how viewers show these files; an EXIF orientation
// inside them describes the same turn once more and is left alone.
//
// Nothing decodes a HEIF picture reduced, so a file's own thumbnail is taken
// instead of the primary image when its sides are at least minSide: a phone
// photo then costs a small decode. Dimensions are checked before anything is
// decoded, and libheif is told the largest side it may accept.

#include <string>
#include <vector>

#include <libheif/heif.h>

#include "drawing/drawing.h"
#include "readers/common.h"
#include "readers/reduce.h"

namespace readers::drawing {
namespace {

using ContextOwner = Owned<heif_context, heif_context_free>;
using HandleOwner = Owned<heif_image_handle, heif_image_handle_release>;
using ImageOwner = Owned<heif_image, heif_image_release>;
using OptionsOwner = Owned<heif_decoding_options, heif_decoding_options_free>;

Refusal refuseWith(const char* what, const heif_error& error) {
  return refuse(std::string(what) + ": " + (error.message != nullptr ? error.message : "no message"));
}

bool fits(const heif_image_handle* handle, int minSide) {
  return heif_image_handle_get_width(handle) >= minSide && heif_image_handle_get_height(handle) >= minSide;
}

// The smallest thumbnail whose sides are at least minSide, if any.
HandleOwner thumbnailFor(const heif_image_handle* primary, int minSide) {
  const int count = heif_image_handle_get_number_of_thumbnails(primary);
  if (minSide <= 0 || count <= 0) return nullptr;
  std::vector<heif_item_id> ids(static_cast<std::size_t>(count));
  const int listed = heif_image_handle_get_list_of_thumbnail_IDs(primary, ids.data(), count);
  HandleOwner best;
  for (int i = 0; i < listed; ++i) {
    heif_image_handle* thumbnail = nullptr;
    if (heif_image_handle_get_thumbnail(primary, ids[static_cast<std::size_t>(i)], &thumbnail).code != heif_error_Ok)
      continue;
    HandleOwner owned{thumbnail};
    if (!fits(thumbnail, minSide)) continue;
    if (!best || heif_image_handle_get_width(thumbnail) < heif_image_handle_get_width(best.get()))
      best = std::move(owned);
  }
  return best;
}

}  // namespace

Decoded decodeHeif(ByteView bytes, int minSide) {
  const ContextOwner context{heif_context_alloc()};
  if (!context) return refuse("out of memory");
  heif_context_set_maximum_image_size_limit(context.get(), maxSide);
  if (const heif_error e = heif_context_read_from_memory_without_copy(context.get(), bytes.data(), bytes.size(), nullptr);
      e.code != heif_error_Ok)
    return refuseWith("unreadable file", e);
  heif_image_handle* primary = nullptr;
  if (const heif_error e = heif_context_get_primary_image_handle(context.get(), &primary); e.code != heif_error_Ok)
    return refuseWith("no primary image", e);
  const HandleOwner primaryOwner{primary};
  if (!acceptableSize(heif_image_handle_get_width(primary), heif_image_handle_get_height(primary)))
    return refuse("picture size out of range");
  const HandleOwner thumbnail = thumbnailFor(primary, minSide);
  const heif_image_handle* chosen = thumbnail ? thumbnail.get() : primary;
  const int width = heif_image_handle_get_width(chosen);
  const int height = heif_image_handle_get_height(chosen);
  if (!acceptableSize(width, height)) return refuse("thumbnail size out of range");

  const OptionsOwner options{heif_decoding_options_alloc()};
  if (!options) return refuse("out of memory");
  options->convert_hdr_to_8bit = 1;
  heif_image* decoded = nullptr;
  if (const heif_error e =
          heif_decode_image(chosen, &decoded, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, options.get());
      e.code != heif_error_Ok)
    return refuseWith("undecodable image data", e);
  const ImageOwner image{decoded};
  // The decoded size is what counts: transformations turn and crop it.
  if (heif_image_get_width(decoded, heif_channel_interleaved) != width ||
      heif_image_get_height(decoded, heif_channel_interleaved) != height)
    return refuse("decoded size differs from the header");
  if (heif_image_get_bits_per_pixel_range(decoded, heif_channel_interleaved) != 8)
    return refuse("decoded to more than 8 bits a channel");
  int stride = 0;
  const std::uint8_t* plane = heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
  if (plane == nullptr || stride < width * 4) return refuse("no decoded pixels");

  const PixelKind kind = heif_image_handle_has_alpha_channel(chosen) ? PixelKind::Alpha : PixelKind::Opaque;
  auto builder = RasterBuilder::create(width, height, kind, minSide);
  if (!builder) return refuse("picture size out of range");
  std::vector<std::uint32_t> row(static_cast<std::size_t>(width));
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* in = plane + static_cast<std::ptrdiff_t>(y) * stride;
    for (int x = 0; x < width; ++x, in += 4) {
      const std::uint32_t alpha = kind == PixelKind::Alpha ? in[3] : 0xFF;
      row[static_cast<std::size_t>(x)] = alpha << 24 | std::uint32_t{in[0]} << 16 | std::uint32_t{in[1]} << 8 | in[2];
    }
    builder->put(y, row.data(), width);
  }
  return std::move(*builder).finish();
}

}  // namespace readers::drawing
