// The multi-size icon of a drawing: every size is drawn from the document,
// all of them by one start of the drawing helper.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <span>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "convert/make_icon.h"
#include "readers/drawing.h"
#include "toolkit/picture.h"

namespace {

TEST(DrawnMultiSize, OneHelperStartDrawsEverySize) {
  std::ifstream file(std::string(QUORVEL_FIXTURES) + "/svg/halves-20x10.svg", std::ios::binary);
  ASSERT_TRUE(file) << "missing fixture svg/halves-20x10.svg";
  icon::Bytes bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  const auto picture = toolkit::decodePictureBytes(std::move(bytes), {}, convert::pictureDetail(convert::Format::multiSize));
  ASSERT_TRUE(picture);

  // From here on every start of the helper is noted in the log.
  const auto log = std::filesystem::path(testing::TempDir()) / "drawn-multi-size-starts";
  std::filesystem::remove(log);
  setenv("FAKE_DRAW_REAL", readers::drawingHelperPath().c_str(), 1);
  setenv("FAKE_DRAW_LOG", log.c_str(), 1);
  setenv("FAKE_DRAW_ANSWER", "relay", 1);
  setenv("QUORVEL_DRAW", FAKE_DRAW, 1);
  const convert::Conversion converted = convert::makeIcon(convert::Format::multiSize, std::span(&*picture, 1), {});
  unsetenv("QUORVEL_DRAW");
  ASSERT_TRUE(converted.icon);

  std::ifstream starts(log);
  int started = 0;
  for (std::string line; std::getline(starts, line);) ++started;
  EXPECT_EQ(started, 1);
  ASSERT_EQ(converted.icon->images.size(), convert::imagesOf(convert::Format::multiSize).size());
  // The document squeezed into each square: pure red and pure blue halves
  // that meet at its middle.
  for (const icon::Image& image : converted.icon->images) {
    SCOPED_TRACE(image.side);
    EXPECT_EQ(icon::pixelAt(image, {image.side / 2 - 1, 0}), (icon::Pixel{0, 0, 255, 255}));
    EXPECT_EQ(icon::pixelAt(image, {image.side / 2, 0}), (icon::Pixel{255, 0, 0, 255}));
  }
}

}  // namespace
