// SVG reader over librsvg.
//
// A document is a program of sorts: a small file can ask for hours of
// filtering or gigabytes of intermediate surfaces, and no library call can be
// interrupted. So each rendering runs in a child process with a time budget
// and a memory budget of its own; the child writes the finished pixels into
// a pipe, and a child that overruns is killed, which refuses the document.
// The time budget is processor time, so a busy machine does not refuse a
// document that an idle one draws; a generous wall-clock deadline catches a
// child that waits instead of working.
//
// The handle is made from the bytes alone, with no base address: librsvg then
// resolves no reference to another file or to the network (images, <use>,
// XInclude, stylesheets), only data: URLs inside the document itself.

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <librsvg/rsvg.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "readers/common.h"
#include "readers/readers.h"
#include "readers/reduce.h"

namespace readers {
namespace {

// Parsing and rendering together, in processor seconds; a drawing people
// make icons from takes a few milliseconds.
constexpr rlim_t processorBudget = 3;
constexpr auto wallClockBudget = std::chrono::seconds(30);
// Memory the child may take on top of what it inherited.
constexpr rlim_t memoryBudget = 512 * 1024 * 1024;

// What the child is asked for: a size to squeeze the document into, or
// (width 0) its own size, reduced as readers reduce for minSide.
struct Request {
  int width = 0;
  int height = 0;
  int minSide = 0;
};

// The child's answer: the size, then width x height pixels 0xAARRGGBB; or
// a width of 0, then `height` bytes of the reason it refuses the document.
struct Header {
  std::int32_t width = 0;
  std::int32_t height = 0;
};
constexpr std::int32_t longestReason = 1024;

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

bool writeAll(int fd, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  while (size > 0) {
    const ssize_t written = write(fd, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// The memory this process has mapped for data, in bytes (0 when unknown).
rlim_t dataInUse() {
  std::ifstream statm("/proc/self/statm");
  rlim_t pages[6]{};
  for (rlim_t& value : pages) statm >> value;
  return statm ? pages[5] * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) : 0;
}

// Writes the child's refusal; false, for the child to exit with.
bool refuseThrough(int fd, std::string reason) {
  reason.resize(std::min<std::size_t>(reason.size(), longestReason));
  const Header header{0, static_cast<std::int32_t>(reason.size())};
  writeAll(fd, &header, sizeof header);
  writeAll(fd, reason.data(), reason.size());
  return false;
}

// The reason in a GError, which it frees.
std::string messageOf(GError* error) {
  std::string message = error != nullptr ? error->message : "no message";
  g_clear_error(&error);
  return message;
}

// Runs in the child: renders and writes the answer to fd. True when all of
// it was written.
bool renderToPipe(ByteView bytes, const Request& request, int fd) {
  GError* error = nullptr;
  const HandleOwner handle{rsvg_handle_new_from_data(bytes.data(), bytes.size(), &error)};
  if (!handle) return refuseThrough(fd, "not an SVG document: " + messageOf(error));
  rsvg_handle_set_dpi(handle.get(), 96);
  const auto size = intrinsicSize(handle.get());
  if (!size) return refuseThrough(fd, "no size: neither width and height nor a viewBox");
  const auto [documentWidth, documentHeight] = *size;
  if (documentWidth > maxSide || documentHeight > maxSide) return refuseThrough(fd, "picture size out of range");
  const int fullWidth = std::max(1, static_cast<int>(std::ceil(documentWidth)));
  const int fullHeight = std::max(1, static_cast<int>(std::ceil(documentHeight)));
  if (!acceptableSize(fullWidth, fullHeight)) return refuseThrough(fd, "picture size out of range");
  ReducedSize out{request.width, request.height};
  if (request.width == 0) {
    // Drawing costs what the pixels cost, so a document is drawn no larger
    // than asked for: its shorter side at minSide.
    const double shorter = std::min(documentWidth, documentHeight);
    const double scale = request.minSide > 0 && shorter > request.minSide ? request.minSide / shorter : 1.0;
    out = scale == 1.0 ? ReducedSize{fullWidth, fullHeight}
                       : ReducedSize{std::max(1, static_cast<int>(std::lround(documentWidth * scale))),
                                     std::max(1, static_cast<int>(std::lround(documentHeight * scale)))};
  }

  const SurfaceOwner surface{cairo_image_surface_create(CAIRO_FORMAT_ARGB32, out.width, out.height)};
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return refuseThrough(fd, "out of memory");
  {
    const ContextOwner cr{cairo_create(surface.get())};
    // Squeezed like any picture drawn at a size of other proportions.
    cairo_scale(cr.get(), out.width / documentWidth, out.height / documentHeight);
    const RsvgRectangle viewport{0, 0, documentWidth, documentHeight};
    if (!rsvg_handle_render_document(handle.get(), cr.get(), &viewport, &error))
      return refuseThrough(fd, "undrawable: " + messageOf(error));
  }
  cairo_surface_flush(surface.get());

  // Cairo's premultiplied pixels to straight alpha.
  const int stride = cairo_image_surface_get_stride(surface.get());
  const std::uint8_t* data = cairo_image_surface_get_data(surface.get());
  std::vector<std::uint32_t> argb(static_cast<std::size_t>(out.width) * out.height);
  for (int y = 0; y < out.height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < out.width; ++x) {
      const std::uint32_t pixel = row[x];
      const std::uint32_t alpha = pixel >> 24;
      std::uint32_t straight = 0;
      if (alpha == 0xFF) {
        straight = pixel;
      } else if (alpha != 0) {
        const auto channel = [&](int shift) { return (((pixel >> shift) & 0xFF) * 255 + alpha / 2) / alpha; };
        straight = alpha << 24 | channel(16) << 16 | channel(8) << 8 | channel(0);
      }
      argb[static_cast<std::size_t>(y) * out.width + x] = straight;
    }
  }
  const Header header{out.width, out.height};
  return writeAll(fd, &header, sizeof header) && writeAll(fd, argb.data(), argb.size() * 4);
}

// Reads exactly size bytes from fd before the deadline.
bool readAll(int fd, void* data, std::size_t size, std::chrono::steady_clock::time_point deadline) {
  auto* bytes = static_cast<std::uint8_t*>(data);
  while (size > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd wanted{fd, POLLIN, 0};
    const int ready = poll(&wanted, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    const ssize_t got = read(fd, bytes, size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    bytes += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

Decoded render(ByteView bytes, const Request& request) {
  std::array<int, 2> ends{};
  if (pipe2(ends.data(), O_CLOEXEC) != 0) return refuse("no pipe to draw through");
  const pid_t child = fork();
  if (child < 0) {
    close(ends[0]);
    close(ends[1]);
    return refuse("no process to draw in");
  }
  if (child == 0) {
    close(ends[0]);
    const rlimit processor{processorBudget, processorBudget};
    setrlimit(RLIMIT_CPU, &processor);
    if (const rlim_t inUse = dataInUse(); inUse > 0) {
      const rlimit limit{inUse + memoryBudget, inUse + memoryBudget};
      setrlimit(RLIMIT_DATA, &limit);
    }
    _exit(renderToPipe(bytes, request, ends[1]) ? 0 : 1);
  }
  close(ends[1]);

  const auto deadline = std::chrono::steady_clock::now() + wallClockBudget;
  std::optional<Raster> drawn;
  std::string reason;
  Header header;
  if (readAll(ends[0], &header, sizeof header, deadline)) {
    if (header.width == 0 && header.height > 0 && header.height <= longestReason) {
      reason.resize(static_cast<std::size_t>(header.height));
      if (!readAll(ends[0], reason.data(), reason.size(), deadline)) reason = "reason cut short";
    } else if (!acceptableSize(header.width, header.height) ||
               (request.width != 0 && (header.width != request.width || header.height != request.height))) {
      reason = "drawn at a size not asked for";
    } else {
      Raster raster;
      raster.width = header.width;
      raster.height = header.height;
      raster.argb.resize(static_cast<std::size_t>(header.width) * header.height);
      if (readAll(ends[0], raster.argb.data(), raster.argb.size() * 4, deadline)) {
        const bool opaque = std::ranges::all_of(raster.argb, [](std::uint32_t p) { return p >> 24 == 0xFF; });
        raster.kind = opaque ? PixelKind::Opaque : PixelKind::Alpha;
        drawn = std::move(raster);
      }
    }
  }
  close(ends[0]);
  const bool late = std::chrono::steady_clock::now() >= deadline;
  // A child that answered, or is past its deadline, is ended here; one
  // whose answer broke off has ended already, and its status says why.
  if (drawn || !reason.empty() || late) kill(child, SIGKILL);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (drawn) return std::move(*drawn);
  if (!reason.empty()) return refuse(reason);
  if (late) return refuse("still drawing after " + std::to_string(wallClockBudget.count()) + " s");
  if (WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL))
    return refuse("more than " + std::to_string(processorBudget) + " s of processor time to draw");
  return refuse("drawing failed, status " + std::to_string(status));
}

}  // namespace

Decoded readSvg(ByteView bytes, int minSide) { return render(bytes, {.minSide = minSide}); }

Decoded renderSvg(ByteView bytes, int width, int height) {
  if (!acceptableSize(width, height)) return refuse("size out of range");
  return render(bytes, {.width = width, .height = height});
}

}  // namespace readers
