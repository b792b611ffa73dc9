// The strip's photo window, rows, corner radii, gate choice and the demo
// wall's rows.
#include "app/imagegen/feed/camera_roll_layout.h"

#include <gtest/gtest.h>

namespace zorb::imagegen {
namespace {

// With a limit, the start wraps by the photo count: 27 of 21 photos begins at 27 - 21 = 6, and 8
// of 10 runs 8, 9, 0 and on. Without one, the start is ignored: 3 photos from 5 stay 0, 1, 2. No
// photos or a limit of 0 gives an empty window.
TEST(CameraRollLayout, TheVisibleWindowWrapsAroundTheFetchedPhotos) {
  static const struct {
    std::size_t count;
    std::optional<int> limit;
    int start;
    std::vector<std::size_t> shown;
  } cases[] = {
      {10, 6, 8, {8, 9, 0, 1, 2, 3}}, {3, std::nullopt, 5, {0, 1, 2}}, {0, 6, 0, {}},
      {2, 6, 0, {0, 1}},              {5, 0, 1, {}},                   {21, 6, 27, {6, 7, 8, 9, 10, 11}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(visiblePhotoIndices(c.count, c.limit, c.start), c.shown) << c.count << " from " << c.start;
  }
}

// Cells fill rows of three, so cell 3 of two rows is the first of the second row and rounds only
// its bottom-leading corner. In a single row, cell 0 has both leading corners.
TEST(CameraRollLayout, OnlyTheGridsOuterCornersAreRound) {
  // {cell, rows} -> top-leading, top-trailing, bottom-trailing, bottom-leading
  static const struct {
    int k, rows;
    std::array<double, 4> radii;
  } cases[] = {
      {0, 1, {32, 3, 3, 32}}, {1, 1, {3, 3, 3, 3}},  {2, 1, {3, 32, 32, 3}}, {0, 2, {32, 3, 3, 3}},
      {2, 2, {3, 32, 3, 3}},  {3, 2, {3, 3, 3, 32}}, {5, 2, {3, 3, 32, 3}},  {4, 2, {3, 3, 3, 3}},
  };
  for (const auto& c : cases) EXPECT_EQ(cameraRollCellRadii(c.k, c.rows), c.radii) << c.k << "/" << c.rows;
  EXPECT_EQ(cameraRollRows(2), 1);
  EXPECT_EQ(cameraRollRows(3), 1);
  EXPECT_EQ(cameraRollRows(4), 2);
}

// An active experiment with a known name wins over the flag, and with no name it means photoGrid.
// An unknown name or an inactive experiment leaves the choice to the flag.
TEST(CameraRollLayout, TheGateFollowsTheExperimentThenTheFlag) {
  using G = GatePresentation;
  static const struct {
    bool active;
    std::optional<std::string> parameter;
    bool minimal;
    G chosen;
  } cases[] = {
      {true, "minimal_text_only", false, G::minimalTextOnly},
      {true, "collapsed_photo_grid", true, G::collapsedPhotoGrid},
      {true, std::nullopt, true, G::photoGrid},  // the parameter's default
      {true, "sideways", true, G::minimalTextOnly},
      {true, "sideways", false, G::photoGridAutoCollapse},
      {false, "photo_grid", false, G::photoGridAutoCollapse},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(resolvePresentationType(c.active, c.parameter, c.minimal), c.chosen) << c.parameter.value_or("-");
  }
  // The first number must exceed the second; equal is not enough.
  EXPECT_FALSE(resolveAutoCollapse(3, 3));
  EXPECT_TRUE(resolveAutoCollapse(4, 3));
  EXPECT_EQ(authorizationStatusName(4), "limited");
  EXPECT_EQ(authorizationStatusName(0), "notDetermined");
  EXPECT_EQ(authorizationStatusName(7), "unknown_default");
}

TEST(CameraRollLayout, TheDemoWallRotatesItsGroupsAndCopesWithFewerVideos) {
  std::vector<std::string> nine;
  for (int i = 0; i < 9; ++i) nine.push_back("v" + std::to_string(i));
  auto rows = demoVideoRows(nine, 1);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"v3", "v4", "v5"}));
  EXPECT_EQ(rows[1], (std::vector<std::string>{"v6", "v7", "v8"}));
  EXPECT_EQ(rows[2], (std::vector<std::string>{"v0", "v1", "v2"}));
  // Nine videos make three groups, so a rotation of 3 comes back to 0.
  EXPECT_EQ(demoVideoRows(nine, 3)[0], demoVideoRows(nine, 0)[0]);

  const std::vector<std::string> four{"a", "b", "c", "d"};
  // Four videos make only two groups, the second with one video, so the third row wraps round to
  // the first group.
  rows = demoVideoRows(four, 0);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(rows[1], (std::vector<std::string>{"d"}));
  EXPECT_EQ(rows[2], (std::vector<std::string>{"a", "b", "c"}));
  // Even without videos the rows exist and can be indexed; they are just empty.
  EXPECT_TRUE(demoVideoRows({}, 2)[0].empty());
}

}  // namespace
}  // namespace zorb::imagegen
