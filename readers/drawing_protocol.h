#pragma once
// What the program and the drawing helper (drawing/, quorvel-draw) say to
// each other over the socket that is the helper's standard input and output.
// Every field is a little-endian 32-bit word.
//
// A helper serves one document, for as many as mostRequests requests of the
// same kind; it ends when the program closes the socket.
// Request, program to helper:
//   kind (Kind), minSide, count (1..mostSizes), then count x (width, height),
//   then the document's length and its bytes: the first request's only, a
//   later request sends length 0 and is drawn from the document the helper
//   has. A size of 0 x 0 asks for the document at its own size, reduced as
//   readers reduce for minSide.
// Answer, helper to program, one per size asked, in the order asked:
//   width, height, kind (0 opaque, 1 alpha), then width x height pixels
//   0xAARRGGBB; or a refusal, which ends the answer: width 0, the reason's
//   length (at most longestReason), its bytes.
// The program checks every answer against what it asked; the helper checks
// every request, since anything can start it.

#include <array>
#include <cstddef>
#include <cstdint>

#include "readers/byte_order.h"
#include "readers/raster.h"

namespace readers::drawing {

enum class Kind : std::uint32_t { svg = 1, heif = 2 };

inline constexpr std::size_t wordBytes = 4;
inline constexpr std::uint32_t mostSizes = 16;
// Each request may use the helper's processor budget, under a hard limit of
// this many budgets for the helper's whole life; the program starts a new
// helper after this many requests.
inline constexpr std::uint32_t mostRequests = 64;
inline constexpr std::uint32_t longestReason = 1024;
// No larger document is sent: the largest picture file the program reads.
inline constexpr std::uint64_t largestDocument = static_cast<std::uint64_t>(maxPixels) * 4 + 1024 * 1024;

inline constexpr std::uint32_t opaqueAnswer = 0;
inline constexpr std::uint32_t alphaAnswer = 1;

// kind, minSide, count.
inline constexpr std::size_t requestHeadBytes = 3 * wordBytes;
// width, height or reason length, kind.
inline constexpr std::size_t answerHeadBytes = 3 * wordBytes;

template <std::size_t Words>
std::array<std::uint8_t, Words * wordBytes> words(const std::array<std::uint32_t, Words>& values) {
  std::array<std::uint8_t, Words * wordBytes> bytes{};
  for (std::size_t i = 0; i < Words; ++i) le::put32(bytes.data() + i * wordBytes, values[i]);
  return bytes;
}

}  // namespace readers::drawing
