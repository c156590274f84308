// The PNG of the multi-size icon's 256 image.

#include <gtest/gtest.h>

#include "readers/byte_order.h"
#include "readers/png_writer.h"
#include "readers/readers.h"

namespace {

TEST(EncodePng, KeepsEveryPixelAndItsAlphaExactly) {
  std::vector<std::uint8_t> bgra(256 * 256 * 4);
  // Every alpha from 0 to 255 across, colours that change in every pixel.
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x)
      le::put32(bgra.data() + (y * 256 + x) * 4,
                static_cast<std::uint32_t>(x) << 24 | static_cast<std::uint32_t>((x * 7 + y * 13) & 0xFFFFFF));
  const auto png = readers::encodePng(256, bgra);
  ASSERT_TRUE(png);
  const auto back = readers::readPng(*png);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->width, 256);
  ASSERT_EQ(back->height, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x)
      ASSERT_EQ(back->pixel(x, y), le::get32(bgra.data() + (y * 256 + x) * 4)) << x << "," << y;

  bgra.pop_back();
  EXPECT_FALSE(readers::encodePng(256, bgra)) << "one byte short";
}

}  // namespace
