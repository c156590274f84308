// The multi-size icon of a drawing: every size is drawn from the document,
// all of them, the picture's decode and its preview by one start of the
// drawing helper, which ends with the picture.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cerrno>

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

  // Every start of the helper is noted in the log.
  const auto log = std::filesystem::path(testing::TempDir()) / "drawn-multi-size-starts";
  std::filesystem::remove(log);
  setenv("FAKE_DRAW_REAL", readers::drawingHelperPath().c_str(), 1);
  setenv("FAKE_DRAW_LOG", log.c_str(), 1);
  setenv("FAKE_DRAW_ANSWER", "relay", 1);
  setenv("QUORVEL_DRAW", FAKE_DRAW, 1);
  auto picture = toolkit::decodePictureBytes(std::move(bytes), {}, convert::pictureDetail(convert::Format::multiSize));
  ASSERT_TRUE(picture);
  // The preview, as the window draws it, and the conversion twice, the
  // second time keeping the proportions.
  EXPECT_EQ(picture->picture->drawnAt(QSize(84, 42)).size(), QSize(84, 42));
  const convert::Conversion converted = convert::makeIcon(convert::Format::multiSize, std::span(&*picture, 1), {});
  ASSERT_TRUE(converted.icon);
  EXPECT_TRUE(convert::makeIcon(convert::Format::multiSize, std::span(&*picture, 1), {.keepProportions = true}).icon);
  unsetenv("QUORVEL_DRAW");
  picture.reset();
  errno = 0;
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD) << "the helper outlived its picture";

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
