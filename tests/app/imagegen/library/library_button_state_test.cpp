// The library button's state: the last three thumbnails, the pending
// videos and their combined ring, the bump and checkmark timings, and the
// live ring that never moves backwards.
#include "app/imagegen/library/library_button_state.h"

#include <gtest/gtest.h>

namespace zorb::imagegen {
namespace {

// Video progress is given in percent. The default of 0 stands for an item with no video under way,
// so it adds nothing to the badge or the ring.
LumoraImage buttonItem(std::string id, double videoProgress = 0) {
  LumoraImage image;
  image.stableID = std::move(id);
  image.videoProgress = videoProgress;
  return image;
}

std::vector<std::string> ids(const std::vector<LumoraImage>& images) {
  std::vector<std::string> out;
  for (const auto& i : images) out.push_back(i.stableID);
  return out;
}

TEST(LibraryButtonStateTest, ShowsTheLastThreeAndCountsPendingVideosOfAll) {
  ui::ManualTimeline clock;
  LibraryButtonState button(clock);
  // Four items go in and three are kept for show: the first falls off the front, and the order of
  // the rest is unchanged.
  button.fill({buttonItem("a"), buttonItem("b"), buttonItem("c"), buttonItem("d")});
  EXPECT_EQ(ids(button.images()), (std::vector<std::string>{"b", "c", "d"}));
  EXPECT_EQ(button.badgeCount(), 0u);

  // Only progress strictly between 0 and 100 counts as pending: b at 0 and c at 100 are left out.
  // Item a counts although it is not among the three thumbnails.
  button.update({buttonItem("a", 50), buttonItem("b"), buttonItem("c", 100), buttonItem("d", 20)});
  EXPECT_EQ(button.loadingVideoProgresses(),
            (std::vector<LoadingVideoProgress>{{"a", 0.5}, {"d", 0.2}}));
  EXPECT_EQ(button.totalProgressesCount(), 2u);
  // The ring shows the mean of the pending fractions over the peak count: (0.5 + 0.2) / 2 = 0.35.
  EXPECT_NEAR(button.combinedProgress(), 0.35, 1e-12);
  // One finishes: it counts as complete toward the peak.
  button.update({buttonItem("a"), buttonItem("b"), buttonItem("c", 100), buttonItem("d", 60)});
  // The badge drops to the one video left, but the ring still divides by the peak of two, with a
  // as a full 1: (0.6 + 1) / 2 = 0.8. Dividing by the badge count would make the ring jump back to
  // 0.6.
  EXPECT_EQ(button.badgeCount(), 1u);
  EXPECT_NEAR(button.combinedProgress(), (0.6 + 1) / 2, 1e-12);
}

TEST(LibraryButtonStateTest, BumpAndCheckmarkTiming) {
  ui::ManualTimeline clock;
  LibraryButtonState button(clock);
  // The pending count goes from 0 to 1, and a change of that count is what sets off the bump.
  button.update({buttonItem("a", 10)});
  EXPECT_TRUE(button.isScaledUp());
  clock.advance(0.3);
  EXPECT_FALSE(button.isScaledUp());
  button.update({buttonItem("a", 40)});
  EXPECT_FALSE(button.isScaledUp()) << "the count did not change";
  EXPECT_FALSE(button.showCheckmark());

  // The last pending video goes, so the count changes to 0. That bumps the button again, starts
  // the checkmark and clears the peak, so the next batch starts counting afresh.
  button.update({buttonItem("a")});
  EXPECT_TRUE(button.isScaledUp());
  EXPECT_TRUE(button.showCheckmark());
  EXPECT_EQ(button.totalProgressesCount(), 0u);
  // The checkmark lasts 2.5 seconds and the end is exclusive: still there at 2.49, gone once the
  // clock reaches 2.5.
  clock.advance(2.49);
  EXPECT_TRUE(button.showCheckmark());
  clock.advance(0.01);
  EXPECT_FALSE(button.showCheckmark());
}

TEST(LibraryButtonStateTest, LiveRingKeepsItsMaximumUntil100) {
  ui::ManualTimeline clock;
  LibraryButtonState button(clock);
  // The steps run on one button, so each depends on those before it. 20 after 30 is ignored, 70
  // raises the ring, and 100 sets it to 0 and hides it. Only because of that reset can the last
  // event show a value as low as 5.
  static const struct {
    double event;
    double progress;
    bool ring;
  } steps[] = {{30, 30, true}, {20, 30, true}, {70, 70, true}, {100, 0, false}, {5, 5, true}};
  for (const auto& s : steps) {
    button.progressEvent(s.event);
    EXPECT_EQ(button.progress(), s.progress) << s.event;
    EXPECT_EQ(button.showsLiveRing(), s.ring) << s.event;
  }
}

// Each announcement draws the button again: a saved list handed over again
// that shows the same (the same list republished at rest) announces
// nothing, a moved ring does.
TEST(LibraryButtonStateTest, OnlyAListThatShowsSomethingElseIsAnnounced) {
  ui::ManualTimeline clock;
  LibraryButtonState button(clock);
  int changes = 0;
  button.setOnChange([&] { ++changes; });
  std::vector<LumoraImage> saved = {buttonItem("a"), buttonItem("b", 40)};
  button.update(saved);
  clock.advance(0.3);  // the bump is over
  // What the first update and its bump announced is discarded, so the counts below belong to the
  // later updates alone.
  changes = 0;
  button.update(saved);
  button.update(saved);
  EXPECT_EQ(changes, 0);
  // Going from 40 to 60 leaves the thumbnails and the badge as they were; the moved ring alone is
  // worth one announcement.
  saved[1].videoProgress = 60;
  button.update(saved);
  EXPECT_EQ(changes, 1);
  // The new item has no video, so this time the thumbnails change and the ring does not. It is
  // again a single announcement.
  saved.push_back(buttonItem("c"));
  button.update(saved);
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(ids(button.images()), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(LibraryButtonStateTest, ThumbnailGeometryAndKeys) {
  EXPECT_EQ(LibraryButtonState::thumbnailRotation(0), -5);
  EXPECT_EQ(LibraryButtonState::thumbnailRotation(2), 15);
  EXPECT_NEAR(LibraryButtonState::thumbnailScale(2), 1.05, 1e-12);
  // In a box of 13 by 16 the stroke starts left of the others at y = 8 + 3.68 = 11.68, goes down
  // to the middle of the bottom edge and ends in the top right corner.
  auto points = LibraryButtonState::checkmarkPoints({0, 0, 13, 16});
  ASSERT_EQ(points.size(), 3u);
  EXPECT_NEAR(points[0].y, 8 + 0.23 * 16, 1e-12);
  EXPECT_EQ(points[1], (ui::Point{6.5, 16}));
  EXPECT_EQ(points[2], (ui::Point{13, 0}));
  // The key has an order of preference: the picture's URL if there is one, else job id and grid
  // index joined by an underscore. A job id without an index gives no key, since the pictures of
  // one job could not be told apart.
  LumoraImage image;
  image.jobId = "job";
  EXPECT_EQ(LibraryButtonState::thumbnailKey(image), std::nullopt);
  image.gridIndex = 2;
  EXPECT_EQ(LibraryButtonState::thumbnailKey(image), "job_2");
  image.imageURL = "https://i/x.png";
  EXPECT_EQ(LibraryButtonState::thumbnailKey(image), "https://i/x.png");
}

}  // namespace
}  // namespace zorb::imagegen

namespace zorb::imagegen {
namespace {

TEST(LibraryButtonChannelsTest, FollowsSavedPostsAndProgressEvents) {
  ui::ManualTimeline clock;
  LibraryButtonState button(clock);
  LumoraPost first;
  first.image.stableID = "a";
  runtime::CurrentValueSubject<std::vector<LumoraPost>> saved{std::vector<LumoraPost>{first}};
  runtime::PassthroughSubject<std::tuple<double, std::string, std::string>> progress;
  // The subscriptions are held in a local until the end of the test, so that they are in place for
  // both sends below.
  auto subscriptions = button.listen(saved, progress);
  ASSERT_EQ(button.images().size(), 1u) << "the current list fills at once";
  LumoraPost pending;
  pending.image.stableID = "b";
  pending.image.videoProgress = 30;
  saved.send({first, pending});
  EXPECT_EQ(button.badgeCount(), 1u);
  // The first value of the tuple is the percentage, and it drives the live ring. The ring is
  // separate from the badge, which follows the saved list.
  progress.send({42, "ref", "job"});
  EXPECT_EQ(button.progress(), 42);
}

}  // namespace
}  // namespace zorb::imagegen
