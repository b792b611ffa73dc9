// The lightbox's prompt sections: the first prompt at construction, the
// first request once connected (a closed feed asked to connect), new prompts collapsing the older sections,
// rows for known prompts only, sections removed by request, more images
// near the end, sticky headers showing the controls, tiles' pictures
// downloaded after they asked, and what a closing child or the library
// hands back.
#include <algorithm>
#include <map>

#include "app/imagegen/viewer/lightbox_test_fixture.h"
#include "app/imagegen/viewer/lumora_lightbox_view_controller.h"

namespace zorb::imagegen {
namespace {

// Drives a lightbox in a phone-sized window under virtual time and checks its prompt sections
// against a log of service calls. Each test builds services, lets show() mount the controller and
// drain the loop, then calls the prompt, playback or navigation parts directly. The fake services
// write to fixture state such as calls_, so a test clears that log just before the step it wants
// to observe. Time moves only through timeline_ and posted work runs only through loop_, so a
// check placed before either one sees the state in between.
class LightboxPromptsTest : public LightboxTest {
 protected:
  // The tile factory counts what it makes, and the picture loader answers inside the call, so
  // tiles have their picture without any turn of the loop. Tests that need a late answer replace
  // loadImage afterwards.
  LightboxServices withTiles() {
    LightboxServices s = services();
    s.prompts.makeTile = [this] {
      ++tilesMade_;
      return std::make_shared<LumoraImageView>(tiles_, nullptr);
    };
    s.media.loadImage = [](const LumoraImage&, std::function<void(std::optional<ui::Image>)> done) {
      done(ui::Image::fromPixels(ui::PixelBuffer(8, 12)));
    };
    return s;
  }
  // The delegate is set before the controller becomes the root, so whatever loading the view
  // reports already reaches the presenter. Draining the loop last means calls_ holds the complete
  // opening sequence on return. A second call in one test replaces window_, and later layout calls
  // then reach the newer lightbox.
  std::shared_ptr<LumoraLightboxViewController> show(LightboxServices s, LumoraImage item = picture()) {
    window_ = ui::Window::make({390, 844}, {47, 0, 34, 0}, timeline_);
    auto lightbox = LumoraLightboxViewController::make(std::move(s), std::move(item), false, false);
    lightbox->delegate = presenter_;
    window_->setRootViewController(lightbox);
    window_->layoutIfNeeded();
    loop_.runUntilIdle();
    return lightbox;
  }
  // The section id and index make each URL distinct: id 1 and index 2 end in 1/2.jpg, which the
  // streaming test relies on to address the third tile. The prompt goes into the section and into
  // each picture.
  static LumoraImageSection section(const LumoraPrompt& prompt, std::int64_t id, int count) {
    LumoraImageSection s;
    s.id = id;
    s.prompt = prompt;
    for (int i = 0; i < count; ++i) {
      LumoraImage item = picture("https://assets.zorb.dev/u/" + std::to_string(id) + "/" + std::to_string(i) + ".jpg");
      item.order = i;
      item.sectionId = id;
      item.prompt = prompt;
      s.images.push_back(item);
    }
    return s;
  }
  // Id and text are separate so that a test can change one alone. A copy of a prompt with new text
  // still finds its section, while a new id with new text opens another.
  static LumoraPrompt prompt(const std::string& text, const std::string& id) {
    LumoraPrompt p;
    p.localID = id;
    p.prompt = text;
    return p;
  }

  // One set of services shared by each tile the factory makes. The initializer may take the
  // address of timeline_ because the base class is constructed before this member.
  std::shared_ptr<MediaTileServices> tiles_ = [this] {
    auto s = std::make_shared<MediaTileServices>();
    s->timeline = &timeline_;
    return s;
  }();
  // Grows only when the factory runs, so an unchanged count after tiles reappear proves that they
  // came from the pool.
  int tilesMade_ = 0;
};

TEST_F(LightboxPromptsTest, TheItemsPromptBecomesTheCurrentOneAndIsAskedForOnceConnected) {
  struct Case {
    const char* name;
    bool connected;
    bool uploaded;
    std::string text;
    std::vector<std::string> before;  // calls until the view loaded
  };
  // The rows differ in the third step: a request when connected, a connection attempt when not,
  // and nothing for an upload. Without text even the first two steps drop out, and the saved posts
  // are still refreshed.
  const Case cases[] = {
      {"connected", true, false, "a fox", {"lastPrompt a fox", "settings", "request a fox", "refresh saved posts"}},
      {"waiting for the feed, which it asks to connect", false, false, "a fox",
       {"lastPrompt a fox", "settings", "connect", "refresh saved posts"}},
      {"user upload: no request", true, true, "a fox", {"lastPrompt a fox", "settings", "refresh saved posts"}},
      {"empty prompt: nothing", true, false, "", {"refresh saved posts"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calls_.clear();
    std::function<void()> connect;
    LightboxServices s = services();
    s.generation.isConnected = [&] { return c.connected; };
    s.generation.startConnectionIfNotConnected = [this] { calls_.push_back("connect"); };
    // Keeps the callback instead of running it, so the test decides when the feed connects and can
    // see that no request was made before.
    s.generation.onNextConnection = [&](std::function<void()> connected) {
      connect = std::move(connected);
      return runtime::Cancellable([] {});
    };
    LumoraImage item = picture();
    item.prompt.prompt = c.text;
    if (c.uploaded) item.overrideIsUserUploaded = true;
    auto lightbox = show(s, item);
    EXPECT_EQ(calls_, c.before);
    // True in all four rows, including those that sent no request: the flag says that the opening
    // step was dealt with, not that something was asked for.
    EXPECT_TRUE(lightbox->prompts().hasMadeInitialRequest());
    EXPECT_EQ(lightbox->prompts().sections().size(), c.text.empty() ? 0u : 1u);
    if (!c.text.empty()) {
      // Placeholders stand for pictures still to come, and an upload requests none. The waiting
      // row has them already, before its request goes out.
      EXPECT_EQ(lightbox->prompts().sections()[0]->addPlaceholderViews(), !c.uploaded);
      EXPECT_DOUBLE_EQ(lightbox->prompts().sections()[0]->promptStickyTopThreshold, -48);
    }
    if (!c.connected) {
      // Calling an empty std::function throws, so a lightbox that never registered for the
      // connection must stop the test here.
      ASSERT_TRUE(connect);
      connect();
      EXPECT_EQ(calls_.back(), "request a fox");
    }
  }
}

TEST_F(LightboxPromptsTest, ANewPromptCollapsesTheOldSectionsAndScrollsToItself) {
  auto lightbox = show(withTiles());
  const LumoraPrompt first = lightbox->prompts().sections()[0]->prompt;
  EXPECT_TRUE(lightbox->prompts().appendImageSection(section(first, 1, 6)));
  // Refused because no section has this prompt. The size check below confirms that the two
  // pictures were not put under the fox instead.
  EXPECT_FALSE(lightbox->prompts().appendImageSection(section(prompt("unknown", "p-x"), 2, 2)));
  window_->layoutIfNeeded();
  ASSERT_EQ(lightbox->prompts().sections()[0]->imageSections().size(), 1u);
  EXPECT_EQ(lightbox->prompts().sections()[0]->imageSections()[0]->imageCells().size(), 6u);

  // The same prompt again only renames the header.
  LumoraPrompt renamed = first;
  renamed.prompt = "a fox in the rain";
  EXPECT_TRUE(lightbox->prompts().build(renamed));
  EXPECT_EQ(lightbox->prompts().sections().size(), 1u);
  EXPECT_EQ(lightbox->prompts().promptView()->prompt().prompt, "a fox in the rain");

  // An edit prompt is not for the lightbox.
  LumoraPrompt edit = prompt("make it blue", "p-edit");
  // The properties are optional and must be given a value before the edit flag can be written
  // through them.
  edit.properties = LumoraProperties{};
  edit.properties->isImageEdit = true;
  EXPECT_FALSE(lightbox->prompts().build(edit));

  const LumoraPrompt second = prompt("an owl", "p-2");
  EXPECT_TRUE(lightbox->prompts().build(second));
  ASSERT_EQ(lightbox->prompts().sections().size(), 2u);
  const auto& old = lightbox->prompts().sections()[0];
  EXPECT_TRUE(old->isTruncated);
  EXPECT_EQ(old->imageSections()[0]->prefixSeen, 4u);  // min(tiles, 4)
  EXPECT_FALSE(old->placeholderSectionView()->superview());
  // A copied handle, not a reference: after the third prompt, slot 1 holds the whale, and the last
  // check still needs the removed owl section.
  const auto fresh = lightbox->prompts().sections()[1];
  EXPECT_TRUE(fresh->addPlaceholderViews());
  EXPECT_DOUBLE_EQ(fresh->promptContentInsets.left, 48);  // room for the back button
  // Lets the scroll animation finish. The offset then leaves the new section just under the
  // window's top inset of 47, so a section starting at 900 would give an offset of 853.
  timeline_.advance(1);
  EXPECT_DOUBLE_EQ(lightbox->views().scrollView->contentOffset().y, fresh->frame().minY() - 47);

  // A third prompt drops the second section, which never had a tile.
  EXPECT_TRUE(lightbox->prompts().build(prompt("a whale", "p-3")));
  // Two, not three: the fox section has six tiles and keeps slot 0, the empty owl section goes,
  // and the whale takes slot 1.
  ASSERT_EQ(lightbox->prompts().sections().size(), 2u);
  EXPECT_EQ(lightbox->prompts().sections()[1]->prompt.prompt, "a whale");
  EXPECT_FALSE(fresh->superview());
}

TEST_F(LightboxPromptsTest, ADeletedRequestRemovesItsSectionAndTheCurrentPromptFollows) {
  auto lightbox = show(withTiles());
  const LumoraPrompt first = lightbox->prompts().sections()[0]->prompt;
  lightbox->prompts().appendImageSection(section(first, 1, 2));
  const LumoraPrompt second = prompt("an owl", "p-2");
  lightbox->prompts().build(second);
  lightbox->prompts().appendImageSection(section(second, 2, 2));
  // Two request ids lead to the same owl prompt, and r-0 leads to a prompt that has no section.
  // Deleting r-2 must discard that id alone, so r-2b does not appear in the expected calls.
  requestIDToPrompt_ = {{"r-0", prompt("other", "p-9")}, {"r-2", second}, {"r-2b", second}};
  calls_.clear();

  lightbox->prompts().deleteRequestIDSection("r-unknown");
  EXPECT_TRUE(calls_.empty());
  lightbox->prompts().deleteRequestIDSection("r-2");
  // The list shrinks at once, before time advances. Only the view lingers for its fade, so code
  // that reads sections() never has to wait for the animation.
  ASSERT_EQ(lightbox->prompts().sections().size(), 1u);
  EXPECT_EQ(calls_, (std::vector<std::string>{"discard r-2", "lastPrompt a fox in the snow", "settings"}));
  EXPECT_EQ(printed_.back(), "Got request id: (r-2, an owl)");
  timeline_.advance(1);  // the section fades out, then goes

  // The header's delete takes the last one: no current prompt, no scroll.
  const double offset = lightbox->views().scrollView->contentOffset().y;
  calls_.clear();
  lightbox->prompts().promptSectionDidTapDelete(*lightbox->prompts().sections()[0]);
  EXPECT_TRUE(lightbox->prompts().sections().empty());
  EXPECT_EQ(calls_, (std::vector<std::string>{"lastPrompt none", "settings"}));
  EXPECT_DOUBLE_EQ(lightbox->views().scrollView->contentOffset().y, offset);
}

TEST_F(LightboxPromptsTest, ScrollingNearTheEndAsksForMoreOfTheLastPrompt) {
  auto lightbox = show(withTiles());
  const LumoraPrompt first = lightbox->prompts().sections()[0]->prompt;
  lightbox->prompts().appendImageSection(section(first, 1, 40));
  window_->layoutIfNeeded();
  auto& scroll = *lightbox->views().scrollView;
  const double end = scroll.contentSize().height - scroll.bounds().height();
  // Guarantees that the offsets in the table are positive and well apart. With shorter content the
  // threshold would lie near the top and the first row would prove nothing.
  ASSERT_GT(end, 3 * scroll.bounds().height());
  struct Case {
    const char* name;
    double offset;
    bool loading;
    bool asks;
  };
  // The threshold itself counts as near. With a view height of 800 and a last offset of 3000, an
  // offset of 1400 asks for more and 1399 does not. The last row stays at the end of the content,
  // which the video check after the loop depends on.
  const Case cases[] = {
      {"top of the screen", 0, false, false},
      {"short of two screens from the end", end - 2 * scroll.bounds().height() - 1, false, false},
      {"two screens from the end", end - 2 * scroll.bounds().height(), false, true},
      {"while loading", end, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calls_.clear();
    // Set before the scroll, because the check runs inside setContentOffset.
    loading_ = c.loading;
    scroll.setContentOffset({0, c.offset});
    EXPECT_EQ(has("more a fox in the snow"), c.asks);
  }
  // Scrolled past the media, the video stops; back, it may play again.
  loading_ = false;
  EXPECT_FALSE(lightbox->playback().videoViewModel()->isLightboxMediaInView.value());
  scroll.setContentOffset({0, 0});
  EXPECT_TRUE(lightbox->playback().videoViewModel()->isLightboxMediaInView.value());

  // A user upload never asks.
  LumoraImage uploaded = picture();
  uploaded.overrideIsUserUploaded = true;
  // A new lightbox starts with an empty section, so it needs its own forty pictures. Without them
  // a missing request could simply mean that there was nothing to scroll.
  auto upload = show(withTiles(), uploaded);
  upload->prompts().appendImageSection(section(upload->prompts().sections()[0]->prompt, 1, 40));
  window_->layoutIfNeeded();
  calls_.clear();
  upload->views().scrollView->setContentOffset({0, upload->views().scrollView->contentSize().height});
  EXPECT_FALSE(has("more a fox in the snow"));
}

// The engine hands over a cached picture before its call returns and a
// downloaded one later: a tile whose picture is downloaded shows it once
// it comes, the call that asked long returned.
TEST_F(LightboxPromptsTest, ATilesPictureThatComesLaterShowsOnTheTile) {
  // The cache answers during the call, while downloads holds the callbacks until the test runs
  // one. That separates the two ways in which a picture can arrive.
  struct Engine {
    std::map<std::string, ui::Image> cache;
    std::vector<std::pair<std::string, std::function<void(std::optional<ui::Image>)>>> downloads;
  };
  // Shared with the loader, which holds its own reference, so the queue lives as long as the
  // services do.
  auto engine = std::make_shared<Engine>();
  LightboxServices s = withTiles();
  s.media.loadImage = [engine](const LumoraImage& item, std::function<void(std::optional<ui::Image>)> done) {
    const std::string url = item.imageURL.value_or("");
    if (auto hit = engine->cache.find(url); hit != engine->cache.end()) return done(hit->second);
    engine->downloads.push_back({url, std::move(done)});
  };
  auto lightbox = show(std::move(s));
  const LumoraPrompt first = lightbox->prompts().sections()[0]->prompt;
  lightbox->prompts().appendImageSection(section(first, 1, 2));
  window_->layoutIfNeeded();
  const auto& tiles = lightbox->prompts().sections()[0]->imageSections()[0]->imageCells();
  ASSERT_EQ(tiles.size(), 2u);
  const std::string url = *tiles[1]->image()->imageURL;
  ASSERT_FALSE(tiles[1]->imageView()->image());
  // Searched by URL because other pictures queue requests as well, and the order in which they ask
  // is not part of what is tested.
  auto download = std::find_if(engine->downloads.begin(), engine->downloads.end(), [&](const auto& d) { return d.first == url; });
  ASSERT_NE(download, engine->downloads.end()) << "the tile asked for no picture";

  // The download ends: the engine keeps the picture, then answers.
  auto done = std::move(download->second);
  // The cache is filled first, so a tile that asks again while handling the answer gets a hit
  // instead of queueing a second download.
  engine->cache.emplace(url, ui::Image::fromPixels(ui::PixelBuffer(8, 12)));
  done(engine->cache.at(url));
  timeline_.advance(1);
  window_->layoutIfNeeded();
  EXPECT_TRUE(tiles[1]->imageView()->image()) << "the downloaded picture does not show on its tile";
  // The first tile's callback has not been run, so a picture here could only have been delivered
  // to the wrong tile.
  EXPECT_FALSE(tiles[0]->imageView()->image()) << "another tile took the picture";
}

TEST_F(LightboxPromptsTest, RowsFarFromTheScreenGiveTheirTilesToThePool) {
  auto lightbox = show(withTiles());
  const LumoraPrompt first = lightbox->prompts().sections()[0]->prompt;
  lightbox->prompts().appendImageSection(section(first, 1, 4));
  lightbox->prompts().appendImageSection(section(first, 2, 40));
  window_->layoutIfNeeded();
  const auto& rows = lightbox->prompts().sections()[0]->imageSections();
  ASSERT_EQ(rows.size(), 2u);
  const int made = tilesMade_;
  // All 52 tiles are made by the first layout, before any scroll, so the long row has its forty
  // too. Scrolling is what sends tiles to the pool.
  EXPECT_EQ(made, 4 + 40 + 8);  // the placeholder row has eight
  lightbox->views().scrollView->setContentOffset({0, lightbox->views().scrollView->contentSize().height - 844});
  EXPECT_TRUE(rows[0]->imageCells().empty());
  EXPECT_EQ(lightbox->prompts().reusableImageViews().size(), 4u);
  // The pool goes from 4 to 0 as the short row takes its tiles back, and then to 40 as the long
  // row gives up its own.
  lightbox->views().scrollView->setContentOffset({0, 0});
  EXPECT_EQ(rows[0]->imageCells().size(), 4u);
  EXPECT_EQ(tilesMade_, made);  // the pool gave them back
  // The long row now lies more than half a screen below: its tiles wait in the pool.
  EXPECT_TRUE(rows[1]->imageCells().empty());
  EXPECT_EQ(lightbox->prompts().reusableImageViews().size(), 40u);
  // The tile that shows an item is the zoom's source; another item has none.
  const auto tile = lightbox->prompts().tileViewForImage(rows[0]->imageSection().images[2]);
  EXPECT_EQ(tile, rows[0]->imageCells()[2]);
  // An item without a tile still gets a view back, one of another class, so the check reads the
  // class name; a null test would not tell the two cases apart.
  EXPECT_NE(lightbox->prompts().tileViewForImage(picture("https://assets.zorb.dev/u/none.jpg"))->className(),
            "LumoraImageView");
}

TEST_F(LightboxPromptsTest, StreamedResultsAndUpdatesReachTheRowsAndTheirTiles) {
  auto lightbox = show(withTiles());
  const LumoraPrompt first = lightbox->prompts().sections()[0]->prompt;
  lightbox->prompts().appendImageSection(section(first, 1, 4));
  window_->layoutIfNeeded();
  auto& row = *lightbox->prompts().sections()[0]->imageSections()[0];
  const std::string url = "https://assets.zorb.dev/u/1/2.jpg";
  // Both lambdas read afresh on each call because an update may replace the stored item. The row's
  // model and the tile hold separate items, and each update has to reach both.
  auto tileOf = [&]() -> const LumoraImage& { return *row.imageCells()[2]->image(); };
  auto itemOf = [&]() -> const LumoraImage& { return row.imageSection().images[2]; };

  lightbox->playback().videoProgressUpdated(url, 35);
  EXPECT_DOUBLE_EQ(itemOf().videoProgress, 35);
  EXPECT_DOUBLE_EQ(tileOf().videoProgress, 35);
  EXPECT_DOUBLE_EQ(lightbox->actionsView()->customizeVideoButton()->animateButton()->progress(), 0);  // not the shown item

  // A row item's video gets an empty track list when none came.
  lightbox->playback().videoStreamed(url, "v/tile/generated_video.mp4", {}, "dance", "kling");
  // The streamed path is relative and is stored as a full URL, which then serves as the job id as
  // well.
  EXPECT_EQ(itemOf().videoURL, "https://assets.zorb.dev/v/tile/generated_video.mp4");
  EXPECT_EQ(tileOf().videoJobId, tileOf().videoURL);
  EXPECT_EQ(tileOf().mode, "dance");
  EXPECT_TRUE(tileOf().audioRemoteURLs.empty());
  EXPECT_FALSE(lightbox->image().videoURL);

  // Follows the video step, whose path contains the name used here. Three tracks go in and two
  // come out: the repeat is dropped, the order is kept, and each path becomes a full URL.
  lightbox->playback().audioStreamed("tile", {"a/1.flac", "a/1.flac", "a/2.flac"});
  EXPECT_EQ(tileOf().audioRemoteURLs,
            (std::vector<std::string>{"https://assets.zorb.dev/a/1.flac", "https://assets.zorb.dev/a/2.flac"}));
  EXPECT_EQ(itemOf().audioRemoteURLs, tileOf().audioRemoteURLs);

  // An updated item hands its video fields to the row and the tile.
  LumoraImage updated = itemOf();
  updated.localVideoURL = "/tmp/tile.mp4";
  updated.originalPrompt = "the first words";
  updated.videoProgress = 100;
  lightbox->playback().imageUpdated(updated);
  EXPECT_EQ(tileOf().localVideoURL, "/tmp/tile.mp4");
  EXPECT_EQ(itemOf().originalPrompt, "the first words");

  // Saved posts light the hearts of the tiles that show them, on the next turn.
  lightbox->actions().savedPostsUpdated({LumoraPost{picture(url), std::nullopt}});
  EXPECT_FALSE(row.imageCells()[2]->isLiked());
  loop_.runUntilIdle();
  EXPECT_TRUE(row.imageCells()[2]->isLiked());
  EXPECT_FALSE(row.imageCells()[1]->isLiked());
  // The list replaces the earlier one instead of adding to it, so an empty list turns the heart
  // off again.
  lightbox->actions().savedPostsUpdated({});
  loop_.runUntilIdle();
  EXPECT_FALSE(row.imageCells()[2]->isLiked());

  // A tile's video from its menu saves the favourite and starts the video.
  calls_.clear();
  videos_.clear();
  lightbox->prompts().promptSectionMakeVideoWithMode(itemOf(), "dance");
  EXPECT_EQ(calls_, std::vector<std::string>{"save " + url});
  EXPECT_EQ(videos_, std::vector<std::string>{url + " dance rabbithole"});
}

TEST_F(LightboxPromptsTest, AHeaderScrolledUnderTheTopShowsTheControlsAgain) {
  auto lightbox = show(withTiles());
  lightbox->prompts().appendImageSection(section(lightbox->prompts().sections()[0]->prompt, 1, 12));
  window_->layoutIfNeeded();
  // Zooming past the minimum hides the controls, which is the state that the scroll has to undo.
  lightbox->picture().didZoom(lightbox->picture().imageScrollViewController()->scrollView().minimumZoomScale + 1);
  ASSERT_FALSE(lightbox->picture().isControlsShown());
  lightbox->views().scrollView->setContentOffset({0, 10});
  EXPECT_FALSE(lightbox->picture().isControlsShown());  // the section's top is still below the visible top
  const auto& section0 = lightbox->prompts().sections()[0];
  lightbox->views().scrollView->setContentOffset({0, section0->frame().minY() + 100});
  EXPECT_TRUE(lightbox->picture().isControlsShown());
  EXPECT_TRUE(section0->isContentAdjusted());
  EXPECT_GT(section0->promptOffset(), 8);

  // The scroll has just brought the controls back, so this tap hides them and drops the input
  // focus.
  lightbox->picture().handleTap();
  EXPECT_FALSE(lightbox->picture().isControlsShown());
  EXPECT_EQ(calls_.back(), "input focus off");
}

TEST_F(LightboxPromptsTest, ClosingChildrenAndTheLibraryHandThePromptStateBack) {
  auto lightbox = show(services());
  struct Case {
    const char* name;
    std::function<void()> run;
    std::vector<std::string> calls;
  };
  // The cases run in turn on one lightbox. A closed child does what a closing one does and also
  // ends editing, while the library restores no prompt and only gives the input view back.
  const Case cases[] = {
      {"child will close",
       [&] { lightbox->navigation().lightboxWillClose(); },
       {"lastPrompt a fox in the snow", "settings", "loading off"}},
      {"child did close",
       [&] { lightbox->navigation().lightboxDidClose(*lightbox); },
       {"lastPrompt a fox in the snow", "settings", "loading off", "editing off"}},
      {"library closes",
       [&] { lightbox->navigation().libraryDidClose(*lightbox); },
       {"presenting modal off", "input view on"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calls_.clear();
    displayed_.clear();
    c.run();
    EXPECT_EQ(calls_, c.calls);
    // Each route must report exactly one displayed item, and the assertion also protects the index
    // on the next line.
    ASSERT_EQ(displayed_.size(), 1u);
    EXPECT_EQ(displayed_[0]->imageURL, lightbox->image().imageURL);
  }
}

}  // namespace
}  // namespace zorb::imagegen
