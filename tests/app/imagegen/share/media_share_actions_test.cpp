// The share flows against the development backend on loopback, with the
// system recorder, a real photo library folder and the short-video kit's
// recorder: deep links for hostile texts, tracking ids, one media post per
// sheet, the copy-link dismissal on virtual time, "More" with and without a
// chosen activity, the short-video request and the fallbacks.
#include "app/imagegen/share/media_share_actions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>

#include "api/backend/backend_fixture.h"
#include "api/backend/outcome_helpers.h"
#include "platform/foundation/percent_encoding.h"
#include "platform/foundation/url.h"
#include "platform/runtime/task_handle.h"

namespace zorb::imagegen {
namespace {

using namespace std::chrono_literals;
using backend::testing::run;
using backend::testing::value;

// Tests build a sheet with sheet(), start a flow and then run the loop until its effect shows up
// in one of the recorders below. The flows are tasks on loop_, so nothing past their synchronous
// start happens until runUntil() or await() runs it.
class MediaShareActionsTest : public backend::testing::BackendFixture {
 protected:
  void SetUp() override {
    BackendFixture::SetUp();
    backend_ = makeBackend();
    signInWithGoogle(*backend_, "google-token-share");
    // The test's name is part of the path, so tests of this fixture do not share a folder.
    // Removing it first clears what an interrupted run may have left, since a photo saved back
    // then would upset the counts of saved files.
    folder_ = std::filesystem::temp_directory_path() /
              ("media_share_actions_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    library_ = std::make_unique<photos::PhotoLibrary>(folder_ / "PhotoLibrary");
    saver_ = std::make_unique<photos::PhotoMediaSaver>(*library_);
    instagram_ = std::make_unique<InstagramHandOff>(system_, "1234567890123456",
                                                    [this](const std::string& l) { console_.push_back(l); });
    video_ = (folder_ / "clip.mp4").string();
    // Plain text is enough here: the tests check which file is saved, shared or carried, and none
    // of them decodes it.
    std::ofstream(video_, std::ios::binary) << "not really a video";
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::shared_ptr<MediaShareActions> sheet(ShareableMedia media, std::string prompt = "A red fox. It runs!") {
    LumoraImage item;
    item.imageURL = "https://assets.zorb.dev/lumora/images/1.png";
    item.jobId = "job-1";
    // All sheets of one test share the recorders, the gates and the map of saved identifiers, so a
    // second sheet sees what the first one saved and the counters keep adding up. The gates are
    // looked up in gates_ on each call. The end card step is left empty; the test that turns
    // stitching on builds its own services.
    return std::make_shared<MediaShareActions>(
        loop_,
        MediaShareActions::Services{
            .system = &system_,
            .timeline = &clock_,
            .checkGate = [this](std::string_view g) { return gates_.count(std::string(g)) > 0; },
            .lumoraParameters = [] { return featureflags::ParameterStore(); },
            .backend = [this]() -> std::shared_ptr<backend::ZorbBackendProtocol> { return backend_; },
            .photos = saver_.get(),
            .identifiers = &identifiers_,
            .addEndCard = {},
            .shortVideo = &sdk_,
            .instagram = instagram_.get(),
            .logEvent = [this](const std::string& name,
                               const ShareEventProperties& props) { events_.push_back({name, props}); },
            .console = [this](const std::string& line) { console_.push_back(line); },
            .log = [this](const std::string& line) { log_.push_back(line); },
            .dismiss = [this] { ++dismissed_; }},
        std::move(media), std::move(prompt), item);
  }

  template <class F>
  bool runUntil(F done) {
    // The deadline is real time, unlike clock_, so a flow that never finishes fails the test after
    // ten seconds instead of hanging it. The condition is polled from the loop every 2 ms and may
    // run many times, so it must have no side effects.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    auto timer = loop_.scheduleTimer(2ms, true, [&] {
      if (done() || std::chrono::steady_clock::now() > deadline) loop_.stop();
    });
    loop_.run();
    // Asked once more because the loop also stops on the deadline; a timeout therefore comes back
    // as false.
    return done();
  }
  template <class T>
  T await(runtime::Task<T> task) {
    auto handle = runtime::spawn(loop_, std::move(task));
    // This is EXPECT and not ASSERT because the fatal form needs a function returning void, and
    // this one returns the task's result.
    EXPECT_TRUE(runUntil([&] { return handle.isDone(); }));
    return handle.result();
  }
  std::string newPost(const std::string& url) {
    // The post is made through the backend itself, so its id is one the server knows and can build
    // a link for. Compare "post-unknown" in the failure test.
    return value(run(backend_->media().createMediaPost(MediaPostType::video, url))).id;
  }
  int linesStartingWith(const std::string& prefix) const {
    int n = 0;
    // Searching backwards from position 0 can only match at the very start, so this counts
    // prefixes and not mentions further along a line.
    for (const auto& l : console_) n += l.rfind(prefix, 0) == 0;
    return n;
  }

  runtime::MainLoop loop_;
  ui::ManualTimeline clock_;
  ui::SystemRecorder system_;
  std::shared_ptr<backend::ZorbBackend> backend_;
  std::filesystem::path folder_;
  std::string video_;
  // The order of these members matters: the saver is built on the library and the Instagram
  // hand-off on system_, and destruction runs in reverse, so each goes before the object it was
  // given.
  std::unique_ptr<photos::PhotoLibrary> library_;
  std::unique_ptr<photos::PhotoMediaSaver> saver_;
  std::unique_ptr<InstagramHandOff> instagram_;
  shortvideo::ShortVideoShareSdk sdk_;
  // Maps a file's path to its asset identifier in the photo library. A flow adds an entry when it
  // saves a file, and a test can fill one in to pretend that the file was saved earlier.
  std::map<std::string, std::string> identifiers_;
  std::set<std::string> gates_;
  std::vector<std::pair<std::string, ShareEventProperties>> events_;
  std::vector<std::string> console_;
  std::vector<std::string> log_;
  int dismissed_ = 0;
};

TEST_F(MediaShareActionsTest, VaneDeepLinkCarriesTextAssetAndTrackedLinkAsValues) {
  gates_ = {"ios_lumora_add_tid"};
  const std::string post = newPost("https://assets.zorb.dev/v/1.mp4");
  // With the identifier already known the flow has no reason to save the file, so the photo
  // library never asks for access.
  identifiers_[video_] = "KNOWN/L0/001";
  auto actions = sheet(ShareableMedia::video(video_, post, "https://assets.zorb.dev/v/1.mp4"),
                       "Cats & dogs=friends+more #1? Yes!");
  actions->shareOnVane(post);
  // The spinner is on as soon as the call returns, before the loop has run anything.
  EXPECT_TRUE(actions->isVaneLoading());
  ASSERT_TRUE(runUntil([&] { return dismissed_ == 1; }));
  EXPECT_FALSE(actions->isVaneLoading());
  EXPECT_EQ(library_->promptCount(), 0) << "a file saved in this run is not saved again";
  ASSERT_EQ(system_.openedURLs.size(), 1u);
  auto url = foundation::Url::parse(system_.openedURLs[0]);
  ASSERT_TRUE(url.ok());
  // The text comes first in the link. The query is then parsed rather than compared as a string,
  // because the tracking id differs from run to run.
  EXPECT_EQ(system_.openedURLs[0].rfind("quillet://post?text=", 0), 0u);
  auto items = *url->queryItems();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].name, "text");
  // The ampersand, equals sign, plus, hash and question mark of the prompt all come back
  // unchanged. Had one been left unescaped, it would have split the text, cut the query short or
  // turned into a space.
  EXPECT_EQ(items[0].value, "Zorb Lumora prompt:\n\nCats & dogs=friends+more #1? Yes!");
  EXPECT_EQ(items[1].value, "KNOWN/L0/001");
  EXPECT_EQ(items[2].name, "post_link");
  // The server's link, its own query kept, with a tracking id last.
  auto link = foundation::Url::parse(*items[2].value);
  ASSERT_TRUE(link.ok());
  auto linkItems = *link->queryItems();
  // The server's link brings two items, source and platform, and the gate set at the top adds the
  // third.
  ASSERT_EQ(linkItems.size(), 3u);
  EXPECT_EQ(linkItems[0].name, "source");
  EXPECT_EQ(linkItems[0].value, "copy_link");
  EXPECT_EQ(linkItems[2].name, "t");
  EXPECT_EQ(linkItems[2].value->size(), 12u);
  ASSERT_EQ(events_.size(), 1u);
  EXPECT_EQ(events_[0].first, "image_feed_media_shared");
  EXPECT_EQ(events_[0].second.at("type"), "vane");
  EXPECT_EQ(events_[0].second.at("media"), "video") << "the share's own keys win over the item's";
  // The event and the deep link carry the same string, so the tracking id is made once per share.
  // Two separate ids would make the event impossible to match with the opened link.
  EXPECT_EQ(events_[0].second.at("post_link"), *items[2].value);
  EXPECT_EQ(linesStartingWith("Opening deeplink URL with local identifier: "), 1);
}

TEST_F(MediaShareActionsTest, VaneWithoutPostIdSavesOrFallsBackToTheFile) {
  // Photo access refused: the system sheet with the file, no event.
  library_->setPromptAnswer(photos::PhotoAccessLevel::addOnly, photos::PhotoAuthorizationStatus::denied);
  auto refused = sheet(ShareableMedia::video(video_, std::nullopt, "https://assets.zorb.dev/v/2.mp4"));
  refused->shareOnVane(std::nullopt);
  // The wait is for the system sheet and not for a dismissal, because on this path the share sheet
  // stays open.
  ASSERT_TRUE(runUntil([&] { return !system_.shares.empty(); }));
  EXPECT_EQ(system_.shares[0].items, std::vector<std::string>{video_});
  EXPECT_TRUE(events_.empty());
  EXPECT_EQ(dismissed_, 0);
  EXPECT_FALSE(refused->savedPost()) << "this destination never creates a media post";

  // Allowed: the asset id and no post link.
  library_->setAuthorizationStatus(photos::PhotoAccessLevel::addOnly, photos::PhotoAuthorizationStatus::authorized);
  auto allowed = sheet(ShareableMedia::video(video_, std::nullopt, "https://assets.zorb.dev/v/2.mp4"));
  allowed->shareOnVane(std::nullopt);
  ASSERT_TRUE(runUntil([&] { return dismissed_ == 1; }));
  // Saving has recorded the new identifier under the file's path. The expected link is built from
  // that entry, as the library picks the value.
  ASSERT_EQ(identifiers_.count(video_), 1u);
  // The prompt has two complete sentences and is within the limits, so it appears whole and
  // without an ellipsis. The identifier is encoded down to the unreserved characters, which turns
  // a slash in it into %2F.
  const std::string expected = "quillet://post?text=Zorb%20Lumora%20prompt%3A%0A%0AA%20red%20fox.%20It%20runs%21"
                               "&asset_id=" + foundation::percentEncode(identifiers_[video_],
                                                                       foundation::UrlCharacterSet::unreserved());
  EXPECT_EQ(system_.openedURLs, std::vector<std::string>{expected});
  // One file in total: the refused attempt above left nothing in the library.
  EXPECT_EQ(saver_->videoFiles().size(), 1u);
  // Without a post id the link is simply left out; no post is created to obtain one.
  EXPECT_EQ(linesStartingWith("Creating post with "), 0);
}

TEST_F(MediaShareActionsTest, CopyLinkCreatesOnePostAndClosesOneSecondLater) {
  auto actions = sheet(ShareableMedia::video(video_, std::nullopt, "https://assets.zorb.dev/v/3.mp4"));
  auto first = await(actions->copyPostLink());
  ASSERT_TRUE(first.ok()) << first.error().message();
  ASSERT_TRUE(actions->savedPost());
  // The id is copied now so that it can be compared after the later shares, which must not replace
  // the post.
  const std::string post = actions->savedPost()->id;
  ASSERT_EQ(system_.pasteboard.items().size(), 1u);
  EXPECT_EQ(system_.pasteboard.items()[0].at("public.url"),
            "https://127.0.0.1/p/" + post + "?source=copy_link&platform=ios");
  // Running the loop inside await() takes real time only. The dismissal is timed on clock_, which
  // has not moved yet.
  EXPECT_EQ(dismissed_, 0);
  // The two steps bracket the one second: still open at 0.99, closed at 1.00.
  clock_.advance(0.99);
  EXPECT_EQ(dismissed_, 0);
  clock_.advance(0.01);
  EXPECT_EQ(dismissed_, 1);
  // A second copy and "More" reuse the post.
  ASSERT_TRUE(await(actions->copyPostLink()).ok());
  actions->shareMore();
  ASSERT_TRUE(runUntil([&] { return !system_.shares.empty(); }));
  // The line is written for each creation, so a single one after two copies and a "More" proves
  // that the saved post was reused.
  EXPECT_EQ(linesStartingWith("Creating post with "), 1);
  EXPECT_EQ(actions->savedPost()->id, post);
  // The type tells a shared link from a shared file. Here a post exists, so the link goes out.
  EXPECT_EQ(events_.back().second.at("type"), "more_link");
}

TEST_F(MediaShareActionsTest, CopyLinkFailures) {
  // No post id and no remote address.
  auto noURL = sheet(ShareableMedia::video(video_, std::nullopt, std::nullopt));
  // Creating a post needs a remote address, and this media has only a local file, so the copy
  // fails with its own message before it can get a link.
  auto failed = await(noURL->copyPostLink());
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().message(), "Share - no videoURL");
  // "More" in the same case shares the file.
  noURL->shareMore();
  ASSERT_TRUE(runUntil([&] { return !system_.shares.empty(); }));
  EXPECT_EQ(system_.shares[0].items, std::vector<std::string>{video_});

  // The server refuses the media post.
  auto refused = await(sheet(ShareableMedia::image(video_, {}, std::nullopt, ""))->copyPostLink());
  EXPECT_FALSE(refused.ok());

  // A post the server does not know: no link, one error event.
  auto unknown = sheet(ShareableMedia::video(video_, "post-unknown", std::nullopt));
  auto noLink = await(unknown->copyPostLink());
  ASSERT_FALSE(noLink.ok());
  EXPECT_EQ(noLink.error().message(), "noData");
  int errors = 0;
  // events_ spans the three sheets of this test, so the count of one holds for all the failures
  // together and not just for the last sheet.
  for (const auto& [name, props] : events_) {
    if (name == "image_feed_media_share_create_post_error") {
      ++errors;
      EXPECT_FALSE(props.at("error").value_or("").empty());
      EXPECT_EQ(props.count("type"), 0u) << "no item properties on the error event";
    }
  }
  EXPECT_EQ(errors, 1);
  // No failure above may leave anything on the pasteboard, not even an empty item.
  EXPECT_EQ(system_.pasteboard.items().size(), 0u);
}

TEST_F(MediaShareActionsTest, MoreLogsACompletionOnlyForAChosenActivity) {
  const std::string post = newPost("https://assets.zorb.dev/v/4.mp4");
  auto actions = sheet(ShareableMedia::video(video_, post, std::nullopt));
  // Two calls before the loop runs give two independent system sheets. Each can then be finished
  // on its own by its index.
  actions->shareMore();
  actions->shareMore();
  ASSERT_TRUE(runUntil([&] { return system_.shares.size() == 2; }));
  EXPECT_EQ(system_.shares[0].items[0].rfind("https://127.0.0.1/p/" + post, 0), 0u);
  // The first sheet is closed without a choice, so the newest event is still the plain share
  // event. Only finishing the second one with an activity adds a completion, which names that
  // activity.
  system_.finishShare(0, false);
  EXPECT_EQ(events_.back().first, "image_feed_media_shared");
  system_.finishShare(1, true, std::string("airDrop"));
  EXPECT_EQ(events_.back().first, "image_feed_media_shared_completion");
  EXPECT_EQ(events_.back().second.at("destination_identifier"), "airDrop");
  EXPECT_EQ(dismissed_, 0) << "the sheet stays open under the system sheet";
}

TEST_F(MediaShareActionsTest, ShortVideoRequestWithTheSavedCopy) {
  auto actions = sheet(ShareableMedia::video(video_, std::nullopt, std::nullopt));
  actions->shareToTikTok();
  // As with Vane, the loading flag is set before the loop runs.
  EXPECT_TRUE(actions->isTikTokLoading());
  ASSERT_TRUE(runUntil([&] { return dismissed_ == 1; }));
  EXPECT_FALSE(actions->isTikTokLoading());
  ASSERT_EQ(sdk_.sent().size(), 1u);
  const auto& request = sdk_.sent()[0].request;
  // The map was empty at the start, so the entry read here comes from the save made by this very
  // flow. The request names the library asset, not the file path.
  EXPECT_EQ(request.localIdentifiers, std::vector<std::string>{identifiers_.at(video_)});
  EXPECT_EQ(request.mediaType, shortvideo::ShortVideoMediaType::video);
  EXPECT_EQ(request.redirectURI, "qzkvtrmwplxbhdne://");
  EXPECT_EQ(linesStartingWith("Got watermark in "), 0) << "no stitching with the gate off";
  // The answer arrives after the sheet has already been dismissed, and a failure is still logged
  // with both of its codes.
  sdk_.respond(0, {.errorCode = -4, .shareState = 2});
  EXPECT_EQ(log_, std::vector<std::string>{"Share Failed! Error Code: -4 Share State: 2"});
  // Each request can be answered once; a second answer to the same index is turned down.
  EXPECT_FALSE(sdk_.respond(0, {}));

  // Refused photo access: spinner off, sheet open, no request.
  library_->setAuthorizationStatus(photos::PhotoAccessLevel::addOnly, photos::PhotoAuthorizationStatus::denied);
  // The first half saved this same path. With its identifier still in the map the file would count
  // as saved, and the refused access would not come into play.
  identifiers_.clear();
  auto refused = sheet(ShareableMedia::video(video_, std::nullopt, std::nullopt));
  refused->shareToTikTok();
  // The spinner going off is the only visible end of this path: no request is sent and no
  // dismissal counted, so waiting for either would run into the deadline.
  ASSERT_TRUE(runUntil([&] { return !refused->isTikTokLoading(); }));
  // Both this count and the dismissals below are still the ones from the first half.
  EXPECT_EQ(sdk_.sent().size(), 1u);
  EXPECT_EQ(dismissed_, 1);
}

TEST_F(MediaShareActionsTest, WatermarkedCopyGoesToReels) {
  gates_ = {"ios_lumora_enable_stitching_watermark"};
  const std::string stitched = (folder_ / "Zorb-stitched.mp4").string();
  // The stitched file has other contents than the clip, so the bytes on the pasteboard tell which
  // of the two was handed over.
  std::ofstream(stitched, std::ios::binary) << "with end card";
  // The services are spelled out here to supply an end card step, which sheet() leaves empty. The
  // step returns the ready path at once instead of making a video. The timeline, backend, photo
  // saver and identifiers are left out, so this flow has to finish without them.
  auto withCard = std::make_shared<MediaShareActions>(
      loop_,
      MediaShareActions::Services{
          .system = &system_,
          .checkGate = [this](std::string_view g) { return gates_.count(std::string(g)) > 0; },
          .addEndCard = [stitched](std::string) -> runtime::Task<Result<std::string>> { co_return stitched; },
          .instagram = instagram_.get(),
          .logEvent = [this](const std::string& n, const ShareEventProperties& p) { events_.push_back({n, p}); },
          .console = [this](const std::string& line) { console_.push_back(line); },
          .dismiss = [this] { ++dismissed_; }},
      ShareableMedia::video(video_, std::nullopt, std::nullopt), "", LumoraImage{});
  withCard->shareToInstagram();
  ASSERT_TRUE(runUntil([&] { return dismissed_ == 1; }));
  ASSERT_EQ(system_.pasteboard.items().size(), 1u);
  // The original clip would show up as "not really a video", so this proves that the watermarked
  // copy replaced it.
  EXPECT_EQ(system_.pasteboard.items()[0].at("com.instagram.sharedSticker.backgroundVideo"), "with end card");
  EXPECT_EQ(linesStartingWith("Got watermark in ["), 1);
  EXPECT_EQ(events_[0].second.at("type"), "instagram");
}

}  // namespace
}  // namespace zorb::imagegen
