#pragma once
// Internal to the readers (not part of readers.h): the parts every reader
// shares, so each bound and each byte-order read is written once.
//
// - ByteCursor: checked reads of file fields in either byte order.
// - MemoryInput: the file bytes as a stream, behind each library's read
//   callback.
// - Owned: the owner of a C library's handle, released by the library's own
//   function on every path.
// - dataCanFill: the claim bound, "can the data the file holds decode to all
//   of the picture it claims", checked before the picture is allocated.
// - Palette and packedIndex: colour tables and pixels of 1, 2, 4 or 8 bits
//   packed most significant bits first.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "readers/byte_order.h"
#include "readers/raster.h"

namespace readers {

enum class ByteOrder { Little, Big };

// Reads fields front to back from a span. A read that does not fit gives 0
// and fails the cursor for good, so a header is read field by field and
// checked once with ok().
class ByteCursor {
 public:
  explicit ByteCursor(ByteView bytes, ByteOrder order = ByteOrder::Little) : bytes_(bytes), order_(order) {}

  bool ok() const { return ok_; }
  std::size_t position() const { return position_; }
  std::size_t remaining() const { return ok_ ? bytes_.size() - position_ : 0; }
  ByteOrder order() const { return order_; }

  // Moves to `offset` from the start of the span; past its end fails.
  ByteCursor& seek(std::uint64_t offset) {
    if (!ok_ || offset > bytes_.size()) return fail();
    position_ = static_cast<std::size_t>(offset);
    return *this;
  }
  ByteCursor& skip(std::uint64_t count) {
    if (count > remaining()) return fail();
    position_ += static_cast<std::size_t>(count);
    return *this;
  }

  std::uint8_t u8() { return take(1) ? bytes_[position_ - 1] : 0; }
  std::uint16_t u16() {
    const std::uint8_t* p = take(2);
    if (p == nullptr) return 0;
    return order_ == ByteOrder::Little ? le::get16(p) : be::get16(p);
  }
  std::uint32_t u32() {
    const std::uint8_t* p = take(4);
    if (p == nullptr) return 0;
    return order_ == ByteOrder::Little ? le::get32(p) : be::get32(p);
  }
  std::uint64_t u64() {
    const std::uint64_t first = u32();
    const std::uint64_t second = u32();
    return order_ == ByteOrder::Little ? first | second << 32 : first << 32 | second;
  }
  // An unsigned field of 1, 2, 4 or 8 bytes (TIFF's classic and big layouts).
  std::uint64_t unsignedOf(unsigned width) {
    switch (width) {
      case 1: return u8();
      case 2: return u16();
      case 4: return u32();
      case 8: return u64();
      default: fail(); return 0;
    }
  }
  // The next `count` bytes, or an empty span (and a failed cursor).
  ByteView bytes(std::uint64_t count) {
    const std::uint8_t* p = take(count);
    return p == nullptr ? ByteView{} : ByteView(p, static_cast<std::size_t>(count));
  }

 private:
  const std::uint8_t* take(std::uint64_t count) {
    if (count > remaining()) {
      fail();
      return nullptr;
    }
    const std::uint8_t* p = bytes_.data() + position_;
    position_ += static_cast<std::size_t>(count);
    return p;
  }
  ByteCursor& fail() {
    ok_ = false;
    return *this;
  }

  ByteView bytes_;
  ByteOrder order_;
  std::size_t position_ = 0;
  bool ok_ = true;
};

// The file as a stream for libraries that pull their input through a
// callback: each callback forwards to read() and, where asked, seek().
struct MemoryInput {
  ByteView bytes;
  std::uint64_t position = 0;

  // Copies up to `wanted` bytes; fewer at the end of the file.
  std::size_t read(void* out, std::uint64_t wanted) {
    if (position >= bytes.size()) return 0;
    const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(wanted, bytes.size() - position));
    std::copy_n(bytes.data() + position, count, static_cast<std::uint8_t*>(out));
    position += count;
    return count;
  }
};

// A C library handle released by `Release` (a function or a captureless
// lambda taking the handle) when the owner goes; nothing for a null handle.
// It also ends the use of a library struct that lives on the stack.
template <auto Release>
struct Releaser {
  template <typename T>
  void operator()(T* handle) const {
    Release(handle);
  }
};
template <typename T, auto Release>
using Owned = std::unique_ptr<T, Releaser<Release>>;

// The claim bound: true when `heldBytes` of coded data, each decoding to at
// most `mostPerByte` bytes, can decode to `neededBytes`. Readers check it
// before allocating the picture, so a short file claiming a large picture
// costs nothing. `slack` bytes are allowed on top, for rounding.
constexpr bool dataCanFill(std::uint64_t heldBytes, std::uint64_t mostPerByte, std::uint64_t neededBytes,
                           std::uint64_t slack = 0) {
  if (neededBytes <= slack) return true;
  return (neededBytes - slack - 1) / mostPerByte < heldBytes;
}

// Colours of an indexed picture, opaque 0xAARRGGBB. Entries past `count`
// stay 0; an index not below `count` is the file's fault.
struct Palette {
  std::array<std::uint32_t, 256> argb{};
  std::uint32_t count = 0;  // at most 256
};

constexpr std::uint32_t opaqueRgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// Pixel x of a row packed `Bits` (1, 2, 4 or 8) to the pixel, most
// significant bits first.
template <unsigned Bits>
constexpr unsigned packedIndex(const std::uint8_t* row, std::size_t x) {
  static_assert(Bits == 1 || Bits == 2 || Bits == 4 || Bits == 8);
  constexpr unsigned perByte = 8 / Bits;
  const unsigned shift = 8 - Bits * (1 + static_cast<unsigned>(x % perByte));
  return (row[x / perByte] >> shift) & ((1u << Bits) - 1);
}

}  // namespace readers
