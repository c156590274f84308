#pragma once
// The shared value types of the icon core.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace icon {

// An owned byte buffer; empty means "nothing".
using Bytes = std::vector<std::uint8_t>;

// 0x00BBGGRR: red + green * 256 + blue * 65536.
using Colour = std::uint32_t;

// Stands for the toolkit's default (window) colour; never a real pixel.
inline constexpr Colour defaultColourMarker = 0xFF000000;

constexpr Colour rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return red | (green << 8) | (static_cast<Colour>(blue) << 16);
}
constexpr std::uint8_t redOf(Colour c) { return static_cast<std::uint8_t>(c); }
constexpr std::uint8_t greenOf(Colour c) { return static_cast<std::uint8_t>(c >> 8); }
constexpr std::uint8_t blueOf(Colour c) { return static_cast<std::uint8_t>(c >> 16); }

}  // namespace icon
