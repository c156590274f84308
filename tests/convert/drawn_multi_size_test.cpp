// The multi-size icon of a drawing: every size is drawn from the document,
// all of them by one start of the drawing helper.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "convert/conversion.h"
#include "readers/drawing.h"
#include "toolkit/picture.h"

namespace {

TEST(DrawnMultiSize, OneHelperStartDrawsEverySize) {
  std::ifstream file(std::string(QUORVEL_FIXTURES) + "/svg/halves-20x10.svg", std::ios::binary);
  ASSERT_TRUE(file) << "missing fixture svg/halves-20x10.svg";
  icon::Bytes bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  const auto picture = toolkit::decodePictureBytes(std::move(bytes), {}, convert::multiSizeDetail);
  ASSERT_TRUE(picture);

  // From here on every start of the helper is noted in the log.
  const auto log = std::filesystem::path(testing::TempDir()) / "drawn-multi-size-starts";
  std::filesystem::remove(log);
  setenv("FAKE_DRAW_REAL", readers::drawingHelperPath().c_str(), 1);
  setenv("FAKE_DRAW_LOG", log.c_str(), 1);
  setenv("FAKE_DRAW_ANSWER", "relay", 1);
  setenv("QUORVEL_DRAW", FAKE_DRAW, 1);
  const auto icon = convert::convertMultiSize(*picture, {});
  unsetenv("QUORVEL_DRAW");
  ASSERT_TRUE(icon);

  std::ifstream starts(log);
  int started = 0;
  for (std::string line; std::getline(starts, line);) ++started;
  EXPECT_EQ(started, 1);
  // The document squeezed into each square: pure red and pure blue halves
  // that meet at its middle (blue, green, red bytes, bottom row first).
  for (const convert::Image& image : icon->images) {
    const int side = icon::side(image.size);
    SCOPED_TRACE(side);
    const auto at = [&](int x) {
      return std::vector<std::uint8_t>(image.pixelBlock.begin() + 3 * x, image.pixelBlock.begin() + 3 * x + 3);
    };
    EXPECT_EQ(at(side / 2 - 1), (std::vector<std::uint8_t>{0, 0, 255}));
    EXPECT_EQ(at(side / 2), (std::vector<std::uint8_t>{255, 0, 0}));
  }
}

}  // namespace
