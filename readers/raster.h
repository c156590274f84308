#pragma once
// The result of every picture reader: plain pixels, no toolkit types.
//
// Contract shared by all readers: they take the whole file as bytes, treat it
// as hostile, and refuse it (never crash, never read out of bounds, never
// allocate on the strength of an unchecked header) when it is truncated,
// inconsistent, unsupported or larger than the limits below. A refusal
// carries a short English reason for the programmer ("truncated pixel data",
// "palette index out of range"); tests assert it, and the user only ever sees
// that the file is not a picture.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace readers {

using ByteView = std::span<const std::uint8_t>;

// Largest picture any reader hands out, measured at its decoded size.
inline constexpr int maxSide = 16384;
inline constexpr std::int64_t maxPixels = 64LL * 1024 * 1024;

// True when width x height is a picture the readers may allocate.
constexpr bool acceptableSize(std::int64_t width, std::int64_t height) {
  return width > 0 && height > 0 && width <= maxSide && height <= maxSide &&
         width * height <= maxPixels;
}

// A deflate stream of n bytes inflates to at most this many times n bytes:
// one 258-byte match costs at least a 1-bit length and a 1-bit distance code.
// Readers of deflated data check a claimed size against it before allocating.
inline constexpr std::uint64_t mostInflatedPerDeflatedByte = 1032;

enum class PixelKind {
  Opaque,  // every alpha byte is 0xFF
  Masked,  // icon or cursor: alpha 0x00 marks a transparent pixel
  Alpha,   // straight (non-premultiplied) alpha, 0x00..0xFF
};

struct Raster {
  int width = 0;
  int height = 0;
  // Row-major, top row first; each value 0xAARRGGBB.
  std::vector<std::uint32_t> argb;
  PixelKind kind = PixelKind::Opaque;
  bool isIcon = false;  // came from an icon or cursor file

  std::uint32_t pixel(int x, int y) const { return argb[static_cast<std::size_t>(y) * width + x]; }
};

// Why a file was refused. Converts to a Result of any type, so a reader
// writes `return Refusal{"truncated"};` or `return refuse("truncated");`.
struct Refusal {
  std::string reason;
};

inline Refusal refuse(std::string reason) { return Refusal{std::move(reason)}; }

// A value, or the reason there is none; used like std::optional. Reading
// the value of a refusal throws std::bad_variant_access.
template <typename T>
class Result {
 public:
  Result(T value) : state_(std::move(value)) {}  // NOLINT: implicit, as for std::optional
  Result(Refusal refusal) : state_(std::move(refusal)) {}  // NOLINT: implicit on purpose

  bool has_value() const { return state_.index() == 0; }
  explicit operator bool() const { return has_value(); }

  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(value()); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }

  // The refusal itself, to pass on; call only when there is no value.
  Refusal refusal() const { return std::get<1>(state_); }
  // Empty when there is a value.
  const std::string& reason() const {
    static const std::string none;
    return has_value() ? none : std::get<1>(state_).reason;
  }

 private:
  std::variant<T, Refusal> state_;
};

// What every reader returns.
using Decoded = Result<Raster>;
// A step that gives nothing but may refuse.
using Status = Result<std::monostate>;
inline Status succeeded() { return std::monostate{}; }

}  // namespace readers
