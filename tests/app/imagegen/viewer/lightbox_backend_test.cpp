// The lightbox on the real engine and conversation store against the
// development backend on loopback: a picture's video made from the bar
// (progress, the player, the track slots, a second video with its own
// sound replacing the first, the merged video saved to a photo library
// folder), and a second video stopping the first one's reply.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "app/chat/conversations_manager.h"
#include "app/imagegen/engine/image_generation_manager.h"
#include "app/imagegen/library/tile_video_player.h"
#include "app/imagegen/viewer/lightbox_backend_fixture.h"
#include "platform/media/media_reader.h"

namespace zorb::imagegen {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

TEST_F(LightboxBackendTest, AVideoMadeFromTheBarPlaysWithItsTracksAndSavesMerged) {
  LightboxServices s = services();
  // The second video asks for one with its own sound.
  int made = 0;
  ImageGenerationManager* manager = manager_.get();
  s.generation.makeVideo = [manager, &made](const LumoraImage& item, const std::optional<std::string>& mode,
                                            const std::string& source) {
    manager->turns().makeVideo(item, ++made == 1 ? "[video:tracks=3]" : "[video:sound]", mode, source);
  };
  open(picture(), s);
  ASSERT_TRUE(lightbox_->picture().originalUIImage());
  auto& progress = *lightbox_->actionsView()->customizeVideoButton()->animateButton();

  lightbox_->actions().actionsViewDidRequestVideo(std::nullopt);
  // The generation's progress reaches the bar, then the video the player.
  ASSERT_TRUE(runUntil([&] { return progress.progress() >= 10; })) << progress.progress();
  ASSERT_TRUE(runUntil([&] { return lightbox_->playback().playerLayer() != nullptr; }));
  EXPECT_TRUE(lightbox_->isLiked());  // liked as the video was asked for
  EXPECT_TRUE(lightbox_->playback().videoViewModel()->isShowingVideo.value());
  EXPECT_FALSE(lightbox_->playback().videoViewModel()->videoIncludesAudio.value());
  EXPECT_EQ(lightbox_->playback().playerLayer()->contentMode(),
            ui::ContentMode::scaleAspectFill);  // square video, 390 x 400 box
  ASSERT_TRUE(runUntil([&] { return lightbox_->playback().videoViewModel()->selectedAudioURL.value().has_value(); }));
  std::vector<bool> filled;
  for (const auto& slot : lightbox_->playback().videoViewModel()->localAudioURLs.value())
    filled.push_back(slot.localAudioURL.has_value());
  EXPECT_EQ(filled, (std::vector<bool>{true, true, true, false}));
  EXPECT_EQ(lightbox_->image().audioRemoteURLs.size(), 3u);

  // Saved with the speaker on and a track chosen: the merged video, cut at
  // the video's end, in the library folder.
  lightbox_->actions().actionsViewDidTapSave();
  ASSERT_TRUE(runUntil([&] { return !savedVideos().empty(); }, 60s));
  auto reader = media::MediaReader::open(savedVideos().front());
  ASSERT_TRUE(reader) << reader.error().describe();
  EXPECT_TRUE((*reader)->info().hasVideo);
  EXPECT_TRUE((*reader)->info().hasAudio);
  EXPECT_NEAR((*reader)->info().durationSeconds, 2.0, 0.15);
  // The cached video stays: the saver stored a copy.
  ASSERT_TRUE(lightbox_->image().localVideoURL);
  EXPECT_TRUE(fs::exists(localVideoPath(*lightbox_->image().localVideoURL)));

  // A second video with its own sound replaces the first; the tracks hide.
  auto first = lightbox_->playback().playerLayer();
  lightbox_->actions().actionsViewDidRequestVideo(std::nullopt);
  ASSERT_TRUE(runUntil(
      [&] { return lightbox_->playback().playerLayer() && lightbox_->playback().playerLayer() != first; }, 60s));
  ASSERT_TRUE(runUntil([&] { return lightbox_->playback().videoViewModel()->videoIncludesAudio.value(); }));
  EXPECT_FALSE(first->superview());
  // The model hides the list on its next turn.
  EXPECT_TRUE(runUntil([&] { return lightbox_->playback().videoViewModel()->localAudioURLs.value().empty(); }));
  EXPECT_TRUE(lightbox_->playback().videoViewModel()->speakerOn.value());
  EXPECT_TRUE(toasts_.empty()) << toasts_.front();

  // Going to the background and back pauses and plays; dismissal tears down.
  lightbox_->playback().appDidEnterBackground();
  EXPECT_FALSE(lightbox_->playback().videoViewModel()->isAppActive.value());
  lightbox_->playback().appDidBecomeActive();
  EXPECT_TRUE(lightbox_->playback().videoViewModel()->isAppActive.value());
}

// A second video of a picture stops the first one's reply as the chat's
// stop does (the store's reply task cancelled, then the server asked to stop
// the conversation's replies): the stalled first reply ends on the server
// and in the app, and only the second video arrives.
TEST_F(LightboxBackendTest, ASecondVideoStopsTheFirstVideosReplyInTheAppAndOnTheServer) {
  LightboxServices s = services();
  int made = 0;
  ImageGenerationManager* manager = manager_.get();
  // The first reply sends its first progress and then stalls.
  s.generation.makeVideo = [manager, &made](const LumoraImage& item, const std::optional<std::string>& mode,
                                            const std::string& source) {
    manager->turns().makeVideo(item, ++made == 1 ? "[fault:stall@2]" : "", mode, source);
  };
  std::vector<std::string> cancelled;
  s.generation.cancelVideoConversation = [this, &cancelled](std::string conversationID) -> runtime::Task<void> {
    // The video's reply task goes by the conversation's server id.
    cancelled.push_back(conversationID);
    co_await store_->tasks().cancelGeneratingTask(conversationID);
    co_await store_->stopInflightResponses(conversationID);
  };
  const LumoraImage item = picture();
  open(item, s);
  auto firstConversation = [&]() -> std::optional<std::string> {
    const auto table = manager->turns().imageURLToVideoGenConversationID();
    auto found = table.find(*item.imageURL);
    return found == table.end() ? std::nullopt : std::optional(found->second);
  };
  auto replying = [&](const std::string& conversationID) {
    return store_->tasks().conversationLocalIDToGeneratingTask().value().contains(conversationID);
  };

  lightbox_->actions().actionsViewDidRequestVideo(std::nullopt);
  ASSERT_TRUE(runUntil([&] { return firstConversation() && replying(*firstConversation()); }));
  const std::string first = *firstConversation();
  // The app's reply task starts before the server holds the reply in flight.
  bool held = false;
  for (int attempt = 0; attempt < 100 && !held; ++attempt) {
    held = replyInflightOnServer(first);
    if (!held) runUntil([] { return false; }, 20ms);
  }
  ASSERT_TRUE(held);
  EXPECT_EQ(lightbox_->playback().playerLayer(), nullptr);

  lightbox_->actions().actionsViewDidRequestVideo(std::nullopt);
  ASSERT_TRUE(runUntil([&] { return lightbox_->playback().playerLayer() != nullptr; }, 60s));
  EXPECT_EQ(cancelled, std::vector<std::string>{first});
  EXPECT_FALSE(replying(first));
  // The server's stop may land after the second video: the first ends soon.
  bool ended = false;
  for (int attempt = 0; attempt < 100 && !ended; ++attempt) {
    ended = !replyInflightOnServer(first);
    if (!ended) runUntil([] { return false; }, 20ms);
  }
  EXPECT_TRUE(ended);
  const auto paths = server_.receivedPaths();
  EXPECT_NE(std::find(paths.begin(), paths.end(), "/zorb_api.Chat/StopConversationInflightResponses"), paths.end());
}

}  // namespace
}  // namespace zorb::imagegen
