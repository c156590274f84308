// Which image of an icon Windows, or a browser, shows at each place and
// display scale, held against Microsoft's icon scaling table.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/where_shown.h"

namespace {

using convert::Format;

icon::Icon iconOfSides(const std::vector<int>& sides) {
  icon::Icon icon;
  for (int side : sides) icon.images.push_back(icon::blankImage(side, icon::Storage::colour32WithMask));
  return icon;
}

std::vector<int> sidesOf(Format format) {
  std::vector<int> sides;
  for (const convert::ImageLayout& layout : convert::imagesOf(format)) sides.push_back(layout.side);
  return sides;
}

TEST(WhereShown, ThePlacesAndSizesOfMicrosoftsTableAndABrowsers) {
  const std::vector<int> windowsScales{100, 125, 150, 200, 250, 300, 400};
  const std::vector<int> browserScales{100, 150, 200};
  const std::vector<std::pair<std::string, std::vector<int>>> windowsPlaces{
      {"标题栏和菜单", {16, 20, 24, 32, 40, 48, 64}},
      {"任务栏", {24, 30, 36, 48, 60, 72, 96}},
      {"开始菜单", {32, 40, 48, 64, 80, 96, 256}},
  };
  const std::vector<std::pair<std::string, std::vector<int>>> browserPlaces{
      {"浏览器标签", {16, 24, 32}},
      {"网站快捷方式", {48, 72, 96}},
  };
  for (Format format : {Format::single16, Format::single32, Format::both, Format::multiSize, Format::favicon}) {
    SCOPED_TRACE(static_cast<int>(format));
    const convert::ShownTable table = convert::whereShown(format);
    const bool browser = format == Format::favicon;
    EXPECT_EQ(table.scales, browser ? browserScales : windowsScales);
    const auto& expected = browser ? browserPlaces : windowsPlaces;
    ASSERT_EQ(table.places.size(), expected.size());
    for (std::size_t row = 0; row < expected.size(); ++row) {
      EXPECT_EQ(table.places[row].name, expected[row].first);
      EXPECT_EQ(table.places[row].pixels, expected[row].second);
    }
  }
}

// For each cell of the format's table, row by row, the side of the image
// shown there; it is scaled exactly when that side is not the cell's.
struct ChoiceCase {
  const char* name;
  Format format;
  std::vector<int> sides;
  std::vector<std::vector<int>> shown;
};

TEST(WhereShown, EachCellTakesTheExactSizeElseTheNextLargerElseTheLargest) {
  const std::vector<ChoiceCase> cases{
      {"多尺寸: every cell exact",
       Format::multiSize,
       sidesOf(Format::multiSize),
       {{16, 20, 24, 32, 40, 48, 64}, {24, 30, 36, 48, 60, 72, 96}, {32, 40, 48, 64, 80, 96, 256}}},
      {"网站图标: 24 from the 32, the shortcut's larger sizes from the 48",
       Format::favicon,
       sidesOf(Format::favicon),
       {{16, 32, 32}, {48, 48, 48}}},
      {"only 16 and 256",
       Format::multiSize,
       {16, 256},
       {{16, 256, 256, 256, 256, 256, 256}, {256, 256, 256, 256, 256, 256, 256}, {256, 256, 256, 256, 256, 256, 256}}},
      {"16×16,32×32: the 32 down to 20 and 24, up to the rest",
       Format::both,
       sidesOf(Format::both),
       {{16, 32, 32, 32, 32, 32, 32}, {32, 32, 32, 32, 32, 32, 32}, {32, 32, 32, 32, 32, 32, 32}}},
  };
  for (const ChoiceCase& test : cases) {
    SCOPED_TRACE(test.name);
    const icon::Icon icon = iconOfSides(test.sides);
    const convert::ShownTable table = convert::whereShown(test.format);
    ASSERT_EQ(table.places.size(), test.shown.size());
    for (std::size_t row = 0; row < test.shown.size(); ++row) {
      ASSERT_EQ(table.places[row].pixels.size(), test.shown[row].size());
      for (std::size_t column = 0; column < test.shown[row].size(); ++column) {
        const int pixels = table.places[row].pixels[column];
        SCOPED_TRACE(table.places[row].name + " " + std::to_string(table.scales[column]) + "%");
        const std::optional<convert::ShownImage> shown = convert::imageShownAt(icon, pixels);
        ASSERT_TRUE(shown.has_value());
        EXPECT_EQ(icon.images[shown->index].side, test.shown[row][column]);
        EXPECT_EQ(shown->scaled, test.shown[row][column] != pixels);
      }
    }
  }
}

TEST(WhereShown, InvalidImagesAreNeverShownTheFirstOfASizeIsAndOrderDoesNotMatter) {
  icon::Icon icon = iconOfSides({64, 32, 32, 48});
  icon.images[1].bgra.pop_back();  // the first 32 no longer fills its side
  const struct {
    int pixels;
    std::size_t index;
    bool scaled;
  } cases[] = {
      {32, 2, false},  // the valid 32
      {40, 3, true},   // the 48, not the 64 before it
      {96, 0, true},   // the largest, scaled up
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.pixels);
    const std::optional<convert::ShownImage> shown = convert::imageShownAt(icon, test.pixels);
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->index, test.index);
    EXPECT_EQ(shown->scaled, test.scaled);
  }

  for (icon::Image& image : icon.images) image.bgra.clear();
  EXPECT_FALSE(convert::imageShownAt(icon, 16).has_value());
  EXPECT_FALSE(convert::imageShownAt(icon::Icon{}, 16).has_value());
}

}  // namespace
