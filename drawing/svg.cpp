// SVG over librsvg, in the drawing helper.
//
// A document is a program of sorts: a small file can ask for hours of
// filtering or gigabytes of intermediate surfaces, and no library call can be
// interrupted. So it is drawn here, in a process with a processor-time and a
// memory budget of its own (main.cpp), which the program kills at its
// deadline.
//
// The handle is made from the bytes alone, with no base address: librsvg then
// resolves no reference to another file or to the network (images, <use>,
// XInclude, stylesheets), only data: URLs inside the document itself.

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <librsvg/rsvg.h>

#include "drawing/drawing.h"
#include "readers/common.h"

namespace readers::drawing {
namespace {

using HandleOwner = Owned<RsvgHandle, g_object_unref>;
using SurfaceOwner = Owned<cairo_surface_t, cairo_surface_destroy>;
using ContextOwner = Owned<cairo_t, cairo_destroy>;

// The document's own size in pixels: width and height when it gives them,
// else its viewBox.
std::optional<std::array<double, 2>> intrinsicSize(RsvgHandle* handle) {
  double width = 0;
  double height = 0;
  if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height)) {
    gboolean hasViewBox = FALSE;
    RsvgRectangle viewBox{};
    rsvg_handle_get_intrinsic_dimensions(handle, nullptr, nullptr, nullptr, nullptr, &hasViewBox, &viewBox);
    if (!hasViewBox) return std::nullopt;
    width = viewBox.width;
    height = viewBox.height;
  }
  if (!std::isfinite(width) || !std::isfinite(height) || width <= 0 || height <= 0) return std::nullopt;
  return std::array{width, height};
}

// The reason in a GError, which it frees.
std::string messageOf(GError* error) {
  std::string message = error != nullptr ? error->message : "no message";
  g_clear_error(&error);
  return message;
}

// The document squeezed into width x height, straight alpha.
Decoded drawn(RsvgHandle* handle, std::array<double, 2> documentSize, int width, int height) {
  const auto [documentWidth, documentHeight] = documentSize;
  const SurfaceOwner surface{cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)};
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return refuse("out of memory");
  {
    const ContextOwner cr{cairo_create(surface.get())};
    // Squeezed like any picture drawn at a size of other proportions.
    cairo_scale(cr.get(), width / documentWidth, height / documentHeight);
    const RsvgRectangle viewport{0, 0, documentWidth, documentHeight};
    GError* error = nullptr;
    if (!rsvg_handle_render_document(handle, cr.get(), &viewport, &error))
      return refuse("undrawable: " + messageOf(error));
  }
  cairo_surface_flush(surface.get());

  // Cairo's premultiplied pixels to straight alpha.
  const int stride = cairo_image_surface_get_stride(surface.get());
  const std::uint8_t* data = cairo_image_surface_get_data(surface.get());
  Raster raster;
  raster.width = width;
  raster.height = height;
  raster.argb.resize(static_cast<std::size_t>(width) * height);
  bool opaque = true;
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t pixel = row[x];
      const std::uint32_t alpha = pixel >> 24;
      std::uint32_t straight = 0;
      if (alpha == 0xFF) {
        straight = pixel;
      } else if (alpha != 0) {
        const auto channel = [&](int shift) { return (((pixel >> shift) & 0xFF) * 255 + alpha / 2) / alpha; };
        straight = alpha << 24 | channel(16) << 16 | channel(8) << 8 | channel(0);
      }
      opaque = opaque && alpha == 0xFF;
      raster.argb[static_cast<std::size_t>(y) * width + x] = straight;
    }
  }
  raster.kind = opaque ? PixelKind::Opaque : PixelKind::Alpha;
  return raster;
}

// The size a 0 x 0 request stands for: the document's own, or smaller with
// its shorter side at minSide, since drawing costs what the pixels cost.
Result<RenderSize> ownSize(std::array<double, 2> documentSize, int minSide) {
  const auto [documentWidth, documentHeight] = documentSize;
  if (documentWidth > maxSide || documentHeight > maxSide) return refuse("picture size out of range");
  const int fullWidth = std::max(1, static_cast<int>(std::ceil(documentWidth)));
  const int fullHeight = std::max(1, static_cast<int>(std::ceil(documentHeight)));
  if (!acceptableSize(fullWidth, fullHeight)) return refuse("picture size out of range");
  const double shorter = std::min(documentWidth, documentHeight);
  if (minSide <= 0 || shorter <= minSide) return RenderSize{fullWidth, fullHeight};
  const double scale = minSide / shorter;
  return RenderSize{std::max(1, static_cast<int>(std::lround(documentWidth * scale))),
                    std::max(1, static_cast<int>(std::lround(documentHeight * scale)))};
}

}  // namespace

void drawSvg(ByteView document, int minSide, std::span<const RenderSize> sizes) {
  GError* error = nullptr;
  const HandleOwner handle{rsvg_handle_new_from_data(document.data(), document.size(), &error)};
  if (!handle) {
    sendRefusal("not an SVG document: " + messageOf(error));
    return;
  }
  rsvg_handle_set_dpi(handle.get(), 96);
  const auto documentSize = intrinsicSize(handle.get());
  if (!documentSize) {
    sendRefusal("no size: neither width and height nor a viewBox");
    return;
  }
  // A document that claims more than any picture is refused at every size.
  const Result<RenderSize> own = ownSize(*documentSize, minSide);
  if (!own) {
    sendRefusal(own.reason());
    return;
  }
  for (const RenderSize asked : sizes) {
    const RenderSize size = asked.width == 0 ? *own : asked;
    const Decoded picture = drawn(handle.get(), *documentSize, size.width, size.height);
    if (!picture) {
      sendRefusal(picture.reason());
      return;
    }
    if (!sendPicture(*picture)) return;
  }
}

}  // namespace readers::drawing
