// The feed's prompt sections: events, identity rules, removal, the tile
// pool and the layout pass, on virtual time.
#include "app/imagegen/feed/lumora_feed_sections.h"

#include <gtest/gtest.h>

#include <chrono>

#include "app/imagegen/feed/feed_media_matching.h"
#include "fake_feed_engine.h"

namespace zorb::imagegen {
namespace {

using namespace std::chrono_literals;

// The id is what ties prompts, rows and sections together. The text is only shown, so two prompts
// with one id and different texts are the same prompt.
LumoraPrompt promptNamed(std::string id, std::string text = "a harbour") {
  LumoraPrompt p;
  p.localID = std::move(id);
  p.prompt = std::move(text);
  return p;
}

// Finished by default, as 100 is full progress. Passing no address gives the item that the
// identity rules have to treat specially.
LumoraImage item(std::optional<std::string> url, double progress = 100) {
  LumoraImage image;
  image.imageURL = std::move(url);
  image.progress = progress;
  image.gridIndex = 0;
  return image;
}

// The id names the row within its prompt: sending the same id again updates the row, a new id adds
// one.
LumoraImageSection row(std::int64_t id, const LumoraPrompt& prompt, std::vector<LumoraImage> images) {
  return LumoraImageSection{id, std::move(images), prompt};
}

// Stands for a screen above the feed that is offered each event first. Whether it takes them is
// switched by one flag.
class StackedScreen : public LumoraStackViewController {
 public:
  // The comma counts the offer first and then returns the flag, so declined offers are counted
  // too.
  bool acceptPrompt(const LumoraPrompt&) override { return ++prompts, accepts; }
  bool acceptImageSection(const LumoraImageSection&) override { return ++sections, accepts; }
  void openLibrary() override {}
  bool accepts = true;
  int prompts = 0;
  int sections = 0;
};

// Runs the sections against a fake engine and a host made of plain members, so a test changes the
// surroundings by assigning to a field.
class LumoraFeedSectionsTest : public ::testing::Test {
 protected:
  // The callbacks read the members when they are called, not now. A test can therefore set
  // stacked_, strip_ or a gate after construction and the next call sees it.
  LumoraFeedSectionsTest() {
    sections_ = std::make_unique<LumoraFeedSections>(
        loop_, engine_,
        LumoraFeedSections::Host{.presentedStack = [this]() -> LumoraStackViewController* { return stacked_; },
                                 .initialLoadRunning = [this] { return initialLoadRunning_; },
                                 .loadInitialFeed = [this] { ++initialLoads_; },
                                 .gate = [this](std::string_view) { return narrowGate_; },
                                 .stripHeight = [this] { return strip_; },
                                 .print = [this](std::string_view l) { printed_.emplace_back(l); }});
  }
  std::vector<std::string> shownPrompts() const {
    std::vector<std::string> out;
    for (const auto& s : sections_->promptSections()) out.push_back(s->prompt.localID);
    return out;
  }
  // The bounds-checked access throws when a section is missing, which fails the test instead of
  // reading past the end.
  FeedPromptSection& section(std::size_t i) { return *sections_->promptSections().at(i); }

  // Declared in order of dependence: the loop needs the clock, the sections need the loop and the
  // engine. Members are destroyed in reverse, so the sections go before what they refer to.
  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  testing::FakeFeedEngine engine_;
  // Not owned. Null means nothing is stacked and events go straight to the feed.
  LumoraStackViewController* stacked_ = nullptr;
  bool initialLoadRunning_ = false;
  int initialLoads_ = 0;
  bool narrowGate_ = false;
  // No value means the strip has not been measured yet, which the layout takes as a height of 0.
  std::optional<double> strip_ = 120;
  std::vector<std::string> printed_;
  std::unique_ptr<LumoraFeedSections> sections_;
};

TEST_F(LumoraFeedSectionsTest, NewPromptsAppendSectionsAndTruncateTheOlderOnes) {
  const auto first = promptNamed("p1");
  sections_->applyPrompt(first);
  // Five tiles, the last still at 40, so that the cut to four finished ones has something to drop.
  sections_->applyImageSection(row(1, first, {item("u1"), item("u2"), item("u3"), item("u4"), item("u5", 40)}));
  sections_->applyImageSection(row(2, first, {item("u6"), item("u7"), item("u8")}));
  ASSERT_EQ(section(0).tileCount(), 8);
  // Set by hand to stand for two tiles already seen. The row has three, so the later cut shows
  // that this number decides and not the row's size.
  section(0).imageSections[1].prefixSeen = 2;

  // The same prompt again only renames the header.
  auto renamed = first;
  renamed.prompt = "a harbour at night";
  // Matched by id, so no second section appears and the first is not truncated.
  sections_->applyPrompt(renamed);
  EXPECT_EQ(shownPrompts(), (std::vector<std::string>{"p1"}));
  EXPECT_EQ(section(0).headerText, "a harbour at night");
  EXPECT_FALSE(section(0).isTruncated);

  // A new id truncates the section before it: the first row goes from five tiles to four, the
  // second from three to two.
  sections_->applyPrompt(promptNamed("p2"));
  EXPECT_EQ(shownPrompts(), (std::vector<std::string>{"p1", "p2"}));
  auto& old = section(0);
  EXPECT_TRUE(old.isTruncated);
  EXPECT_FALSE(old.hasPlaceholderRow);
  // First row: prefixSeen raised to four (four finished items kept); the
  // second keeps its own two.
  EXPECT_EQ(old.imageSections[0].prefixSeen, 4);
  EXPECT_EQ(old.imageSections[0].imageCells.size(), 4u);
  EXPECT_EQ(old.imageSections[1].imageCells.size(), 2u);
  EXPECT_TRUE(section(1).hasPlaceholderRow);
  EXPECT_EQ(sections_->contentOffsetY(), section(1).y);  // scrolled to the new section

  // A section that never got a row is dropped when the next prompt comes.
  sections_->applyPrompt(promptNamed("p3"));
  // The second prompt was given no image section and leaves no empty header behind, while the
  // first stays because it has tiles.
  EXPECT_EQ(shownPrompts(), (std::vector<std::string>{"p1", "p3"}));
}

// Rows are cut to an even number of tiles. With three finished ones the aim of four cannot be met,
// so the count goes to 3 and then to 2, and the third tile is dropped.
TEST_F(LumoraFeedSectionsTest, FirstRowWithFewTilesKeepsWhatItHas) {
  const auto first = promptNamed("p1");
  sections_->applyPrompt(first);
  sections_->applyImageSection(row(1, first, {item("u1"), item("u2"), item("u3")}));
  sections_->applyPrompt(promptNamed("p2"));
  // Raised to three (its tile count), then lowered to the even two.
  EXPECT_EQ(section(0).imageSections[0].prefixSeen, 2);
  EXPECT_EQ(section(0).tileCount(), 2);
}

TEST_F(LumoraFeedSectionsTest, ImageSectionsReachTheirPromptsSectionOnly) {
  const auto first = promptNamed("p1");
  sections_->applyPrompt(first);
  // No section has this prompt, so the row is ignored. It neither lands in the last section nor
  // makes one of its own.
  sections_->applyImageSection(row(7, promptNamed("elsewhere"), {item("x")}));
  EXPECT_EQ(section(0).tileCount(), 0);

  sections_->applyImageSection(row(1, first, {item("a", 20)}));
  // Same row id as before, so the row is brought up to date: "a" is finished, "b" is added, and
  // the count is 2 and not 3.
  sections_->applyImageSection(row(1, first, {item("a"), item("b")}));
  ASSERT_EQ(section(0).imageSections.size(), 1u);
  EXPECT_EQ(section(0).tileCount(), 2);
  EXPECT_GT(section(0).scrollUpdates, 0);
}

TEST_F(LumoraFeedSectionsTest, AStackedScreenThatAcceptsTakesPromptsAndSectionsOver) {
  StackedScreen screen;
  const auto first = promptNamed("p1");
  sections_->applyPrompt(first);
  // Put up after the first prompt, so the feed already has a section that the row below would
  // otherwise reach.
  stacked_ = &screen;
  sections_->applyPrompt(promptNamed("p2"));
  sections_->applyImageSection(row(1, first, {item("a")}));
  EXPECT_EQ(shownPrompts(), (std::vector<std::string>{"p1"}));
  EXPECT_EQ(section(0).tileCount(), 0);

  // A screen that declines is still asked first, then the feed applies the event itself. Each
  // counter ends at 2, for one accepted and one declined offer.
  screen.accepts = false;
  sections_->applyImageSection(row(1, first, {item("a"), item("b")}));
  sections_->applyPrompt(promptNamed("p2"));
  EXPECT_EQ(screen.prompts, 2);
  EXPECT_EQ(screen.sections, 2);
  EXPECT_EQ(shownPrompts(), (std::vector<std::string>{"p1", "p2"}));
}

TEST_F(LumoraFeedSectionsTest, RemovingSectionsDiscardsTheirRequestsAndMovesTheLastPrompt) {
  const auto p1 = promptNamed("p1"), p2 = promptNamed("p2");
  // Requests are keyed by their own id and lead to a prompt, while sections know only the prompt.
  // Removal by request id has to go through this map.
  engine_.requests = {{"r1", p1}, {"r2", p2}};
  sections_->applyPrompt(p1);
  sections_->applyImageSection(row(1, p1, {item("a"), item("b")}));
  sections_->applyPrompt(p2);
  sections_->applyImageSection(row(1, p2, {item("c"), item("d")}));

  // An id without a request changes nothing.
  sections_->removeSection("unknown");
  EXPECT_EQ(shownPrompts().size(), 2u);

  // A shared copy, taken before the removal, because the section leaves the list at once but has
  // to be watched while it fades.
  auto removed = sections_->promptSections().back();
  sections_->removeSection("r2");
  EXPECT_EQ(shownPrompts(), (std::vector<std::string>{"p1"}));
  EXPECT_EQ(engine_.discarded, (std::set<std::string>{"r2"}));
  // The engine's last prompt falls back to that of the section now at the end, so it does not keep
  // pointing at a removed one.
  EXPECT_EQ(engine_.last, p1);
  EXPECT_EQ(engine_.settingsUpdates, 1);
  // The fade's end value is set at once, while the view stays attached for 900 ms. The steps of
  // 899 and 1 pin that moment exactly.
  EXPECT_EQ(removed->alpha, 0);
  loop_.advance(899ms);
  EXPECT_TRUE(removed->attached);  // still fading
  loop_.advance(1ms);
  EXPECT_FALSE(removed->attached);

  sections_->setContentOffsetY(500);
  // Removes by section this time. The request is still found through its prompt, so "r1" is
  // discarded as well.
  sections_->removePromptSection(sections_->promptSections().back());
  EXPECT_EQ(engine_.last, std::nullopt);
  EXPECT_EQ(sections_->contentOffsetY(), 500);  // nothing left: no scroll
  EXPECT_EQ(engine_.discarded, (std::set<std::string>{"r1", "r2"}));
}

TEST_F(LumoraFeedSectionsTest, ClearingWaitsForARunningInitialLoad) {
  engine_.requests = {{"r1", promptNamed("p1")}};
  sections_->applyPrompt(promptNamed("p1"));
  initialLoadRunning_ = true;
  // While the first load runs, clearing leaves the sections in place and starts no other load.
  sections_->clearFeed();
  EXPECT_EQ(shownPrompts().size(), 1u);
  EXPECT_EQ(initialLoads_, 0);

  initialLoadRunning_ = false;
  // With the load over, clearing empties the feed, discards its requests and starts one new load.
  sections_->clearFeed();
  EXPECT_TRUE(shownPrompts().empty());
  EXPECT_EQ(engine_.discarded, (std::set<std::string>{"r1"}));
  EXPECT_EQ(initialLoads_, 1);
}

TEST_F(LumoraFeedSectionsTest, ScrollingToRequestsAndAboveTheKeyboard) {
  const auto p1 = promptNamed("p1");
  engine_.requests = {{"r1", p1}};
  sections_->applyPrompt(p1);
  const auto p2 = promptNamed("p2");
  sections_->applyPrompt(p2);  // p1 dropped (no tiles)
  sections_->applyImageSection(row(1, p2, {item("a"), item("b")}));
  // The first prompt was dropped, so it returns as a new section at the end. Request "r1" now
  // leads to the second position.
  sections_->applyPrompt(p1);
  ASSERT_EQ(shownPrompts(), (std::vector<std::string>{"p2", "p1"}));
  sections_->setContentOffsetY(0);
  // A request that is not known leaves the offset where it was.
  sections_->scrollToRequest("missing");
  EXPECT_EQ(sections_->contentOffsetY(), 0);
  sections_->scrollToRequest("r1");
  EXPECT_EQ(sections_->contentOffsetY(), section(1).y);

  sections_->setContentOffsetY(100);
  // The view ends at 600, above the keyboard's top at 650, so nothing is covered and nothing
  // moves.
  sections_->scrollAboveKeyboard(/*viewBottom=*/600, /*keyboardTop=*/650);
  EXPECT_EQ(sections_->contentOffsetY(), 100);
  // The keyboard covers 700 - 650 = 50. The offset grows by 62, from 100 to 162, which leaves a
  // gap of 12 between the view and the keyboard.
  sections_->scrollAboveKeyboard(700, 650);
  EXPECT_EQ(sections_->contentOffsetY(), 162);
}

TEST_F(LumoraFeedSectionsTest, MediaUpdatesFollowTheOptionalAndStrictIdentityRules) {
  const auto p = promptNamed("p1");
  sections_->applyPrompt(p);
  // One item without an address and one with, so the same update can be tried under both rules.
  sections_->applyImageSection(row(1, p, {item(std::nullopt, 100), item("u1")}));
  engine_.photoItems["asset"] = item(std::nullopt);

  LumoraImage update = item(std::nullopt);
  update.videoURL = "https://v/x/generated_video.mp4";
  update.originalPrompt = "orig";
  // Two absent addresses count as equal for the engine's map and the row's model but not for
  // tiles. A looser rule for tiles would put the video on every tile still waiting for its
  // picture.
  sections_->applyImageUpdate(update);
  // Absent URLs: the map entry and the row model (optional equality), no tile.
  EXPECT_EQ(engine_.photoItems["asset"].videoURL, update.videoURL);
  EXPECT_EQ(section(0).imageSections[0].imageSection.images[0].videoURL, update.videoURL);
  EXPECT_FALSE(section(0).imageSections[0].imageCells[0]->image->videoURL);

  // With an address both rules agree, so the second tile now takes the video and the original
  // prompt.
  update.imageURL = "u1";
  sections_->applyImageUpdate(update);
  const auto& tile = section(0).imageSections[0].imageCells[1];
  EXPECT_EQ(tile->image->videoURL, update.videoURL);
  EXPECT_EQ(tile->image->originalPrompt, "orig");
}

TEST_F(LumoraFeedSectionsTest, StreamedVideosAndProgressRespectThePostCondition) {
  const auto p = promptNamed("p1");
  sections_->applyPrompt(p);
  auto posted = item("u1");
  // Only the first item belongs to a post, so a post id given with an event has something to match
  // or to miss.
  posted.associatedPost = MediaPost{.id = "post-a"};
  sections_->applyImageSection(row(1, p, {posted, item("u2")}));
  engine_.photoItems["asset"] = item("u2");

  // The picture matches but the post does not, so the tile is left alone.
  sections_->applyStreamedVideo("u1", "post-b", "v/generated_video.mp4", {"a1.mp3"}, "normal", "m");
  EXPECT_FALSE(section(0).imageSections[0].imageCells[0]->image->videoURL);
  sections_->applyStreamedVideo("u1", "post-a", "v/generated_video.mp4", {"a1.mp3"}, "normal", "m");
  const auto& first = *section(0).imageSections[0].imageCells[0]->image;
  // The event carries a relative path, which is joined to the asset server's address. The audio
  // path goes the same way, and the full video address also serves as the job id.
  EXPECT_EQ(first.videoURL, "https://assets.zorb.dev/v/generated_video.mp4");
  EXPECT_EQ(first.videoJobId, first.videoURL);
  EXPECT_EQ(first.audioRemoteURLs, (std::vector<std::string>{"https://assets.zorb.dev/a1.mp3"}));
  EXPECT_EQ(first.mode, "normal");

  // Without a post id the picture's address alone decides, and the engine's map is updated too.
  sections_->applyStreamedVideo("u2", std::nullopt, "w.mp4", {}, "fun", "m2");
  EXPECT_EQ(engine_.photoItems["asset"].videoURL, "https://assets.zorb.dev/w.mp4");
  sections_->applyVideoProgress("u2", std::nullopt, 0.4);
  // Progress has to reach three copies of the item: the tile, the row's model and the engine's
  // map. Missing one would show an old value when a tile is built from it again.
  EXPECT_EQ(section(0).imageSections[0].imageCells[1]->image->videoProgress, 0.4);
  EXPECT_EQ(section(0).imageSections[0].imageSection.images[1].videoProgress, 0.4);
  EXPECT_EQ(engine_.photoItems["asset"].videoProgress, 0.4);
}

TEST_F(LumoraFeedSectionsTest, StreamedAudioMergesIntoItemsOfThatVideo) {
  const auto p = promptNamed("p1");
  sections_->applyPrompt(p);
  auto withVideo = item("u1");
  // The events name a video by id, here "b", which is the folder before the file name.
  withVideo.videoURL = "https://v/b/generated_video.mp4";
  withVideo.audioRemoteURLs = {"u1a", "u2a"};
  sections_->applyImageSection(row(1, p, {withVideo}));
  // "u2a" is on both sides and is kept once, at its first place. The new "u3a" follows it.
  sections_->applyStreamedAudio("b", {"u2a", "u3a"});
  EXPECT_EQ(section(0).imageSections[0].imageCells[0]->image->audioRemoteURLs,
            (std::vector<std::string>{"u1a", "u2a", "u3a"}));
  ASSERT_EQ(printed_.size(), 1u);
  EXPECT_EQ(printed_[0], R"(FEED image.audioRemoteURLs: ["u1a", "u2a", "u3a"])");
  sections_->applyStreamedAudio("other", {"z"});
  // No item has that video, so nothing is merged and nothing is printed.
  EXPECT_EQ(printed_.size(), 1u);
}

TEST(FeedMediaMatching, VideoIdsAndAudioMerging) {
  // A file named generated_video.mp4 takes its id from its folder, other .mp4 files from their own
  // name. Without a folder the name itself is used, and another extension gives no id.
  static const struct {
    const char* url;
    std::optional<std::string> id;
  } videos[] = {
      {"https://v/a/b/generated_video.mp4", "b"}, {"https://v/clip42.mp4", "clip42"},
      {"generated_video.mp4", "generated_video"}, {"https://v/clip42.mov", std::nullopt},
  };
  for (const auto& v : videos) EXPECT_EQ(videoIDFromVideoURL(v.url), v.id) << v.url;
  EXPECT_EQ(mergeAudioURLs({"u1", "u2"}, {"u2", "u3"}), (std::vector<std::string>{"u1", "u2", "u3"}));
  EXPECT_TRUE(sameImageOptional(std::nullopt, std::nullopt));
  EXPECT_FALSE(sameImageStrict(std::nullopt, std::nullopt));
  // One slash between the asset server and a path; full addresses kept.
  static const struct {
    const char* base;
    const char* path;
    const char* url;
  } joins[] = {
      {"https://a.dev", "v/x.mp4", "https://a.dev/v/x.mp4"},
      {"https://a.dev/", "v/x.mp4", "https://a.dev/v/x.mp4"},
      {"https://a.dev/", "/v/x.mp4", "https://a.dev/v/x.mp4"},
      {"https://a.dev/", "http://127.0.0.1:9/v/x.mp4", "http://127.0.0.1:9/v/x.mp4"},
  };
  // Slashes on both sides become one and a missing one is added. A path that is already a full
  // address replaces the base altogether.
  for (const auto& j : joins) EXPECT_EQ(assetURL(j.base, j.path), j.url) << j.base << " " << j.path;
}

TEST_F(LumoraFeedSectionsTest, LikesFollowTheSavedPostsOnTheNextTurn) {
  const auto p = promptNamed("p1");
  sections_->applyPrompt(p);
  sections_->applyImageSection(row(1, p, {item("saved"), item("other"), item(std::nullopt)}));
  auto& tiles = section(0).imageSections[0].imageCells;
  // A like that no saved post backs up, to show that the sync also takes likes away.
  tiles[1]->isLiked = true;
  // The second saved post has no address, like the third tile. The two must not be matched through
  // their missing addresses.
  sections_->syncLikesWithSavedPosts({LumoraPost{item("saved"), std::nullopt}, LumoraPost{item(std::nullopt), std::nullopt}});
  EXPECT_FALSE(tiles[0]->isLiked);  // deferred
  // The change waits for the loop's next turn, so the likes checked before it are still the old
  // ones.
  loop_.runUntilIdle();
  EXPECT_TRUE(tiles[0]->isLiked);
  EXPECT_FALSE(tiles[1]->isLiked);
  EXPECT_FALSE(tiles[2]->isLiked);  // no URL never matches
}

TEST_F(LumoraFeedSectionsTest, TilesComeFromThePoolBeforeNewOnesAreMade) {
  auto a = sections_->dequeueImageView();
  // Filled and liked before it is given back, so that the reset can be seen when it comes out
  // again.
  a->configure(item("a"));
  a->isLiked = true;
  auto b = sections_->dequeueImageView();
  sections_->recycleImageView(a);
  sections_->recycleImageView(b);
  // The pool works as a stack: "a" went in first and "b" last, so "b" comes out first.
  EXPECT_EQ(sections_->dequeueImageView(), b);  // the last one given back
  auto again = sections_->dequeueImageView();
  EXPECT_EQ(again, a);
  // A reused tile carries neither its old picture nor its like, or it would show them under
  // another item.
  EXPECT_FALSE(again->image);
  EXPECT_FALSE(again->isLiked);
  EXPECT_NE(sections_->dequeueImageView(), a);  // empty pool: a new tile
  sections_->recycleImageView(a);
  // Clearing the feed also empties the pool, including the tile given back just before.
  sections_->removeAll();
  EXPECT_TRUE(sections_->reusableImageViews().empty());
}

TEST_F(LumoraFeedSectionsTest, LayoutStacksSectionsUnderTheStripInACentredColumn) {
  // The narrow gate caps the column at 700, so it changes the tablet's 1024 but not the phone's
  // 390. The first section starts at the strip's height, or at 0 while there is none.
  static const struct {
    const char* name;
    double viewWidth;
    bool narrow;
    std::optional<double> strip;
    double contentWidth;
    double firstTop;
  } cases[] = {
      {"phone", 390, false, 120, 390, 120},
      {"phone, narrow gate", 390, true, 120, 390, 120},
      {"tablet", 1024, false, 300, 1024, 300},
      {"tablet, narrow gate", 1024, true, 300, 700, 300},
      {"no strip height yet", 1024, true, std::nullopt, 700, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    narrowGate_ = c.narrow;
    strip_ = c.strip;
    // Each case gets fresh sections, so no offset or tile carries over. The callbacks left empty
    // are not needed for the steps below.
    sections_ = std::make_unique<LumoraFeedSections>(
        loop_, engine_,
        LumoraFeedSections::Host{.presentedStack = {}, .initialLoadRunning = {}, .loadInitialFeed = {},
                                 .gate = [this](std::string_view) { return narrowGate_; },
                                 .stripHeight = [this] { return strip_; },
                                 .print = {}});
    sections_->viewport().viewWidth = c.viewWidth;
    const auto p1 = promptNamed("p1");
    sections_->applyPrompt(p1);
    sections_->applyImageSection(row(1, p1, {item("a"), item("b"), item("c"), item("d")}));
    // The second prompt gives the stack a second section, so that the join between two can be
    // checked.
    sections_->applyPrompt(promptNamed("p2"));
    sections_->layoutFeed();

    EXPECT_EQ(sections_->contentWidth(), c.contentWidth);
    // Runs down the stack: each section must start where the one before it ended, and the total
    // height includes the strip above the first.
    double y = c.firstTop;
    for (const auto& s : sections_->promptSections()) {
      EXPECT_EQ(s->width, c.contentWidth);
      // For the narrow tablet, 1024 / 2 = 512 is the middle, so a section 700 wide starts at x =
      // 162.
      EXPECT_EQ(s->x + s->width / 2, c.viewWidth / 2);  // centred
      EXPECT_EQ(s->y, y);                               // no gaps
      y += s->height;
    }
    EXPECT_EQ(sections_->contentHeight(), y);
    // Spinner and error box are both measured from the strip's bottom, 100 below it. For a strip
    // of 120 that is 220, and without a strip it is 100.
    EXPECT_EQ(sections_->spinnerTop(), c.firstTop + 100);
    EXPECT_EQ(sections_->errorBoxCenterY(), c.strip.value_or(0) + 100);
    EXPECT_EQ(sections_->stripFrame().has_value(), c.strip.has_value());
    // The frame exists only once the strip has a height, so its values are read only in that case.
    if (c.strip) {
      EXPECT_EQ(sections_->stripFrame()->x + sections_->stripFrame()->width / 2, c.viewWidth / 2);
      EXPECT_EQ(sections_->stripFrame()->height, *c.strip);
    }
  }
}

}  // namespace
}  // namespace zorb::imagegen
