// The destinations of the share sheet over installed apps, gates, media
// kind and the separate "More" row, with the order of the tests; and the
// copy row's faces.
#include "app/imagegen/share/share_destinations.h"

#include <gtest/gtest.h>

#include <set>

namespace zorb::imagegen {
namespace {

using D = ShareDestination;

TEST(ShareDestinationsTest, EntriesFollowAppsGatesAndKind) {
  // Each row changes one condition against a fuller one. The order stays Vane, Instagram, TikTok,
  // More, and a missing destination closes the gap without moving the others. TikTok needs its
  // app, its gate and a video, so the still in the second row loses it although app and gate are
  // both there. Vane needs only its app.
  static const struct {
    const char* name;
    std::set<std::string> installed;
    std::set<std::string> gates;
    ShareableMedia::Kind kind;
    bool moreOnSeparateLine;
    std::vector<D> firstRow;
  } cases[] = {
      {"everything, video", {"quillet://", "instagram://", "tiktok://"},
       {"ios_instagram_sharing_enabled", "ios_tiktok_sharing_enabled"}, ShareableMedia::Kind::video, false,
       {D::vane, D::instagram, D::tiktok, D::more}},
      {"never TikTok for a still", {"quillet://", "instagram://", "tiktok://"},
       {"ios_instagram_sharing_enabled", "ios_tiktok_sharing_enabled"}, ShareableMedia::Kind::image, false,
       {D::vane, D::instagram, D::more}},
      {"no Vane app", {"instagram://"}, {"ios_instagram_sharing_enabled"}, ShareableMedia::Kind::image, false,
       {D::instagram, D::more}},
      {"Instagram gate off", {"quillet://", "instagram://"}, {}, ShareableMedia::Kind::image, false,
       {D::vane, D::more}},
      {"More on its own row", {"quillet://"}, {}, ShareableMedia::Kind::video, true, {D::vane}},
      {"nothing installed", {}, {}, ShareableMedia::Kind::video, false, {D::more}},
  };
  for (const auto& c : cases) {
    // The lookups are by exact string, so the code must ask for schemes spelled with "://" and for
    // the full gate names; any other spelling counts as not installed or off.
    auto entries = shareSheetEntries([&](std::string_view s) { return c.installed.count(std::string(s)) > 0; },
                                     [&](std::string_view g) { return c.gates.count(std::string(g)) > 0; }, c.kind,
                                     c.moreOnSeparateLine);
    EXPECT_EQ(entries.firstRow, c.firstRow) << c.name;
    // "More" is in exactly one place: with the flag set it leaves the first row and gets its own,
    // otherwise it closes the first row.
    EXPECT_EQ(entries.moreRow, c.moreOnSeparateLine) << c.name;
  }
}

TEST(ShareDestinationsTest, GateIsReadOnlyAfterItsAppIsFound) {
  // A vector keeps order and repeats, so a gate read twice would fail the comparison as well.
  std::vector<std::string> gatesRead;
  shareSheetEntries([](std::string_view s) { return s == "tiktok://"; },
                    [&](std::string_view g) {
                      gatesRead.emplace_back(g);
                      return false;
                    },
                    ShareableMedia::Kind::image, false);
  // Instagram is not installed, so its gate is not asked. TikTok's gate is asked even though the
  // media is a still, which means that the media kind does not spare the gate read.
  EXPECT_EQ(gatesRead, std::vector<std::string>{"ios_tiktok_sharing_enabled"});
}

TEST(ShareDestinationsTest, CopyRowFaces) {
  // Copied wins over loading: the third state has both flags set and shows the checkmark and no
  // spinner. The icon is kept at opacity 0 while a spinner or checkmark is shown, and its name is
  // then the retry icon. Only the failed state shows that icon.
  static const struct {
    CopyRowState state;
    const char* title;
    const char* icon;
    double opacity;
    bool checkmark;
    bool spinner;
  } cases[] = {
      {{}, "Copy Link", "zorb-copy", 1, false, false},
      {{.loading = true}, "Copy Link", "zorb-regenerate", 0, false, true},
      {{.copied = true, .loading = true}, "Link copied!", "zorb-regenerate", 0, true, false},
      {{.failed = true}, "Failed to copy. Tap to retry.", "zorb-regenerate", 1, false, false},
  };
  // The title serves as the label of a failing row; the first two rows share one, so there the
  // other values tell them apart.
  for (const auto& c : cases) {
    EXPECT_EQ(c.state.title(), c.title);
    EXPECT_EQ(c.state.icon(), c.icon) << c.title;
    EXPECT_EQ(c.state.iconOpacity(), c.opacity) << c.title;
    EXPECT_EQ(c.state.showsCheckmark(), c.checkmark) << c.title;
    EXPECT_EQ(c.state.showsSpinner(), c.spinner) << c.title;
  }
}

}  // namespace
}  // namespace zorb::imagegen
