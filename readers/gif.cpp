// GIF reader over giflib, reading records only up to the first image: an
// animation's later frames are never decoded.
//
// The picture is the logical screen, filled with the background colour, with
// the first frame drawn over it. The frame's transparent index, from the
// graphics control block before it, gives transparent pixels. The
// screen is never allocated for itself: the frame's rows and the background
// around the frame go to a RasterBuilder, which reduces a large picture as it
// arrives.
//
// Decisions: a background index outside the global colours, or no global
// colours at all, gives black. The part of a frame outside the screen is
// clipped away (some encoders write frames larger than their screen), but
// every pixel index is checked, clipped or not, against the frame's colours.
// A file that ends right after the first frame's pixels has lost at least its
// trailer and is refused as truncated.
//
// A large frame is read as a pipeline: a worker runs giflib's decoding, most
// of the work, and hands the lines of colour indices on through a pipe; this
// thread looks up their colours and reduces them.

#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include <gif_lib.h>

#include "readers/common.h"
#include "readers/parallel.h"
#include "readers/readers.h"
#include "readers/reduce.h"

namespace readers {
namespace {

int readInput(GifFileType* gif, GifByteType* buffer, int wanted) {
  return static_cast<int>(
      static_cast<MemoryInput*>(gif->UserData)->read(buffer, static_cast<std::uint64_t>(std::max(wanted, 0))));
}

using GifHandle = Owned<GifFileType, [](GifFileType* gif) { DGifCloseFile(gif, nullptr); }>;

constexpr std::uint32_t opaqueBlack = 0xFF000000;

// Leaves giflib at the first image descriptor, skipping extensions. The
// transparent index of the last graphics control block on the way, or
// NO_TRANSPARENT_COLOR, goes to `transparentIndex`.
Status seekFirstImage(GifFileType* gif, int& transparentIndex) {
  transparentIndex = NO_TRANSPARENT_COLOR;
  for (;;) {
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &record) == GIF_ERROR) return refuse("truncated before the first image");
    if (record == IMAGE_DESC_RECORD_TYPE) {
      if (DGifGetImageDesc(gif) != GIF_OK) return refuse("unreadable image descriptor");
      return succeeded();
    }
    if (record != EXTENSION_RECORD_TYPE) return refuse("no image");
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return refuse("unreadable extension");
    GraphicsControlBlock control;
    // block[0] is the length of the data that follows it.
    if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr &&
        DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
      transparentIndex = control.TransparentColor;
    while (block != nullptr) {
      if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return refuse("unreadable extension");
    }
  }
}

std::uint32_t toArgb(const GifColorType& c) {
  return opaqueBlack | std::uint32_t{c.Red} << 16 | std::uint32_t{c.Green} << 8 | c.Blue;
}

Palette toPalette(const ColorMapObject& map) {
  Palette palette;
  palette.count = static_cast<std::uint32_t>(std::clamp(map.ColorCount, 0, 256));
  for (std::uint32_t i = 0; i < palette.count; ++i) palette.argb[i] = toArgb(map.Colors[i]);
  return palette;
}

std::uint32_t backgroundColour(const GifFileType& gif) {
  const ColorMapObject* global = gif.SColorMap;
  if (global == nullptr || gif.SBackGroundColor < 0 || gif.SBackGroundColor >= global->ColorCount) return opaqueBlack;
  return toArgb(global->Colors[gif.SBackGroundColor]);
}

struct Pass {
  int firstRow;
  int step;
};
constexpr std::array<Pass, 1> sequentialRows{{{0, 1}}};
constexpr std::array<Pass, 4> interlacedRows{{{0, 8}, {4, 8}, {2, 4}, {1, 2}}};

// The frame's lines of colour indices, in the order the file holds them,
// and the row of the frame each one is.
template <typename Line>
bool forEachLine(const GifImageDesc& frame, Line line) {
  const std::span<const Pass> passes = frame.Interlace ? std::span<const Pass>(interlacedRows) : sequentialRows;
  for (const Pass pass : passes)
    for (int y = pass.firstRow; y < frame.Height; y += pass.step)
      if (!line(y)) return false;
  return true;
}

// Puts the visible part of frame row y, colour indices `line`, on the screen.
class FrameRows {
 public:
  FrameRows(const GifImageDesc& frame, const Palette& palette, int visibleWidth, int visibleHeight,
            RasterBuilder& screen)
      : frame_(frame),
        palette_(palette),
        visibleWidth_(visibleWidth),
        visibleHeight_(visibleHeight),
        screen_(screen),
        row_(static_cast<std::size_t>(visibleWidth)) {}

  Status put(int y, std::span<const GifPixelType> line) {
    if (std::ranges::any_of(line, [&](GifPixelType index) { return index >= palette_.count; }))
      return refuse("palette index out of range");
    if (y >= visibleHeight_ || visibleWidth_ == 0) return succeeded();
    std::transform(line.begin(), line.begin() + visibleWidth_, row_.begin(),
                   [&](GifPixelType index) { return palette_.argb[index]; });
    screen_.put(frame_.Top + y, row_.data(), visibleWidth_, frame_.Left);
    return succeeded();
  }

 private:
  const GifImageDesc& frame_;
  const Palette& palette_;
  int visibleWidth_;
  int visibleHeight_;
  RasterBuilder& screen_;
  std::vector<std::uint32_t> row_;
};

// The pipeline; nothing when no worker could be started.
std::optional<Status> readLinesPiped(GifFileType* gif, FrameRows& rows) {
  const GifImageDesc& frame = gif->Image;
  const auto width = static_cast<std::size_t>(frame.Width);
  BytePipe pipe(std::max<std::size_t>(std::size_t{256} << 10, width));
  Status placed = succeeded();
  bool decoded = true;
  const auto ran = runBoth(
      [&](std::stop_token stop) {
        const BytePipe::Holder reading(pipe, BytePipe::End::reading);
        std::vector<GifPixelType> line(width);
        return forEachLine(frame, [&](int y) {
          if (!pipe.read(line.data(), width, stop)) return false;
          placed = rows.put(y, line);
          return placed.has_value();
        });
      },
      [&](std::stop_token stop) {
        const BytePipe::Holder writing(pipe, BytePipe::End::writing);
        std::vector<GifPixelType> line(width);
        decoded = forEachLine(frame, [&](int) {
          return DGifGetLine(gif, line.data(), frame.Width) != GIF_ERROR && pipe.write(line.data(), width, stop);
        });
        return decoded;
      },
      WorkerHalf::feedsCaller);
  if (!ran) return std::nullopt;
  if (!placed) return placed;
  if (!decoded || !*ran) return refuse("truncated pixel data");
  return succeeded();
}

}  // namespace

Decoded readGif(ByteView bytes, int minSide) {
  MemoryInput input{bytes};
  int openError = 0;
  const GifHandle gif{DGifOpen(&input, readInput, &openError)};
  if (!gif) return refuse("not a GIF file");
  if (!acceptableSize(gif->SWidth, gif->SHeight)) return refuse("picture size out of range");
  int transparentIndex = NO_TRANSPARENT_COLOR;
  if (const Status found = seekFirstImage(gif.get(), transparentIndex); !found) return found.refusal();

  const GifImageDesc& frame = gif->Image;
  if (!acceptableSize(frame.Width, frame.Height)) return refuse("frame size out of range");
  const ColorMapObject* map = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
  if (map == nullptr) return refuse("no colour table");
  Palette palette = toPalette(*map);
  const bool transparent = transparentIndex >= 0 && static_cast<std::uint32_t>(transparentIndex) < palette.count;
  if (transparent) palette.argb[static_cast<std::size_t>(transparentIndex)] = 0;

  const int screenWidth = gif->SWidth;
  const int screenHeight = gif->SHeight;
  auto screen =
      RasterBuilder::create(screenWidth, screenHeight, transparent ? PixelKind::Alpha : PixelKind::Opaque, minSide);
  if (!screen) return refuse("picture size out of range");

  // The part of the frame that lands on the screen, and the background
  // around it: above, below, left and right.
  const int visibleWidth = std::clamp(screenWidth - frame.Left, 0, frame.Width);
  const int visibleHeight = std::clamp(screenHeight - frame.Top, 0, frame.Height);
  const std::uint32_t background = backgroundColour(*gif);
  if (visibleWidth == 0 || visibleHeight == 0) {
    screen->fill(0, 0, screenWidth, screenHeight, background);
  } else {
    const int bottom = frame.Top + visibleHeight;
    const int right = frame.Left + visibleWidth;
    screen->fill(0, 0, screenWidth, frame.Top, background);
    screen->fill(0, bottom, screenWidth, screenHeight - bottom, background);
    screen->fill(0, frame.Top, frame.Left, visibleHeight, background);
    screen->fill(right, frame.Top, screenWidth - right, visibleHeight, background);
  }

  FrameRows rows(frame, palette, visibleWidth, visibleHeight, *screen);
  std::optional<Status> read;
  if (threadsFor(std::int64_t{frame.Width} * frame.Height) == 2) read = readLinesPiped(gif.get(), rows);
  if (!read) {
    std::vector<GifPixelType> line(static_cast<std::size_t>(frame.Width));
    read = succeeded();
    forEachLine(frame, [&](int y) {
      if (DGifGetLine(gif.get(), line.data(), frame.Width) == GIF_ERROR)
        read = refuse("truncated pixel data");
      else
        read = rows.put(y, line);
      return read->has_value();
    });
  }
  if (!*read) return read->refusal();
  if (input.position == bytes.size()) return refuse("truncated after the first image");
  return std::move(*screen).finish();
}

}  // namespace readers
