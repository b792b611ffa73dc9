// Video, sound and edit turns of the engine against the development backend
// on loopback: the conversation store streams the replies, the web server
// serves the media they name.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "app/chat/conversations_manager.h"
#include "app/imagegen/engine/generation_turns_fixture.h"
#include "app/imagegen/engine/image_generation_manager.h"
#include "platform/foundation/json_document.h"
#include "platform/media/media_reader.h"
#include "zorb_api/chat.pb.h"

namespace zorb::imagegen {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

TEST_F(GenerationTurnsTest, AVideoTurnStreamsAPlayableVideoWithItsTracksAndClearsItsRecord) {
  const std::string url = web_.baseURL() + "/lumora/pictures/heron.png";
  // Without a prompt or a mode the turn's text becomes the URL, two spaces and "--mode=normal".
  // The empty prompt stands between the two spaces.
  manager_->turns().makeVideo(picture(url), "", std::nullopt, "feed", std::string("hello there"));
  // While streaming the turn is recorded, and survives in the settings.
  ASSERT_TRUE(runUntil([&] { return manager_->turns().imageURLToVideoGenConversationID().contains(url); }));
  ASSERT_TRUE(runUntil([&] { return !videos_.empty(); }));
  // Waited for on its own, so the test does not depend on the duration being known at the moment
  // the video is reported.
  ASSERT_TRUE(runUntil([&] { return manager_->turns().imageURLToVideoGenDuration().value().contains(url); }));
  // Pending videos are resumed from this map, so an entry left behind would have a finished video
  // picked up again at the next start.
  EXPECT_TRUE(manager_->turns().imageURLToVideoGenConversationID().empty());
  EXPECT_TRUE(toasts_.empty()) << toasts_.front().message;

  const auto& video = videos_.front();
  EXPECT_EQ(video.imageReference, url);
  EXPECT_EQ(video.mode, "normal");
  // The speech text went as metadata: a spoken track besides the tone.
  ASSERT_EQ(video.audioURLs.size(), 2u);
  const fs::path file = download(video.videoURL, "video.mp4");
  ASSERT_FALSE(file.empty());
  auto reader = media::MediaReader::open(file);
  ASSERT_TRUE(reader) << reader.error().describe();
  EXPECT_TRUE((*reader)->info().hasVideo);
  EXPECT_NEAR((*reader)->info().durationSeconds, 2.0, 0.2);
  // The tone is the first track and the speech the second; the merge below relies on the same
  // order.
  const fs::path speech = download(video.audioURLs[1], "speech.flac");
  ASSERT_FALSE(speech.empty());
  auto spoken = media::MediaReader::open(speech);
  ASSERT_TRUE(spoken);
  EXPECT_TRUE((*spoken)->info().hasAudio);

  // A feed picture sends its URL in the text, nothing attached; the prompt
  // itself never reaches the log.
  EXPECT_TRUE(logged("Sending using zorb-3: a message of " + std::to_string((url + "  --mode=normal").size()) +
                     " characters, file attachments: 0"));
  EXPECT_TRUE(hasEvent("image_feed_video_generation_start", "isRetry", "false"));
  EXPECT_FALSE(logged("hello there"));
  // The turn's request: video generation alone switched on, the mode and the
  // image count present though unknown and zero, the speech in the metadata.
  ASSERT_FALSE(server_.receivedAddResponseRequests().empty());
  // The bytes the server received are parsed again, so the checks see what went over the wire and
  // not what the client meant to send.
  zorb_api::AddResponseRequest sent;
  ASSERT_TRUE(sent.ParseFromString(server_.receivedAddResponseRequests().back()));
  // Comparing the serialized bytes also rules out every other tool: one more override switched on
  // would change them.
  zorb_api::ToolOverrides videoOnly;
  videoOnly.set_video_gen(true);
  EXPECT_EQ(sent.tool_overrides().SerializeAsString(), videoOnly.SerializeAsString());
  EXPECT_EQ(sent.model_name(), "zorb-3");
  // Reading the field alone is not enough, since an absent field gives the same default. The has_
  // call tells a value that was sent from one that was left out.
  EXPECT_TRUE(sent.has_model_mode() && sent.model_mode() == model_config::MODEL_MODE_UNKNOWN);
  EXPECT_TRUE(sent.has_image_generation_count() && sent.image_generation_count() == 0);
  EXPECT_TRUE(sent.enable_image_generation() && sent.enable_image_streaming());
  EXPECT_FALSE(sent.disable_memory() || sent.force_concise() || sent.has_image_edit_uri());
  EXPECT_EQ(sent.message(), url + "  --mode=normal");
  EXPECT_TRUE(sent.has_metadata());
  // The temporary conversation is in the store with the turn's two messages.
  const auto conversations = store_->list().conversations().value();
  ASSERT_TRUE(conversations);
  auto temporary = std::find_if(conversations->begin(), conversations->end(),
                                [](const models::Conversation& c) { return c.isTemporary; });
  ASSERT_NE(temporary, conversations->end());
  ASSERT_EQ(temporary->messages.size(), 2u);
  EXPECT_EQ(temporary->messages[0].message, url + "  --mode=normal");

  // Merging the tracks into the video gives a file with sound; a track
  // without sound (here the silent video itself) is left out of the mix.
  const fs::path tone = download(video.audioURLs[0], "tone.flac");
  // Runs one merge to its end on the test's loop. In the nested optional, the outer one says
  // whether the coroutine finished and the inner one whether it produced a file.
  auto merge = [&](std::vector<fs::path> tracks) -> std::optional<std::string> {
    std::vector<std::string> urls;
    for (const auto& t : tracks) urls.push_back("file://" + t.string());
    std::optional<std::optional<std::string>> merged;
    // The lambda captures nothing and takes all it needs as parameters. Parameters live in the
    // coroutine's frame, while captures would live in the lambda object, which is gone after this
    // statement although the coroutine may still be suspended.
    auto task = [](ImageGenerationManager* m, std::string v, std::vector<std::string> a,
                   std::optional<std::optional<std::string>>* out) -> runtime::Task<void> {
      out->emplace(co_await m->sharing().mergedVideo(v, a));
    }(manager_.get(), "file://" + file.string(), urls, &merged);
    auto handle = runtime::spawn(loop_, std::move(task));
    // The coroutine writes through a pointer to the local `merged`, so this function must not
    // return before it is done.
    EXPECT_TRUE(runUntil([&] { return handle.isDone(); }));
    // A merge that never finished and one that gave no file both come out empty, and the assertion
    // in the loop below stops on either.
    return merged ? *merged : std::nullopt;
  };
  // In the second pair the silent video is itself offered as a track, so the sound in the result
  // can come from the tone alone.
  for (const auto& tracks : {std::vector<fs::path>{tone, speech}, std::vector<fs::path>{file, tone}}) {
    SCOPED_TRACE(tracks.front().filename().string());
    const auto merged = merge(tracks);
    ASSERT_TRUE(merged);
    auto mixed = media::MediaReader::open(*merged);
    ASSERT_TRUE(mixed);
    EXPECT_TRUE((*mixed)->info().hasAudio);
    EXPECT_TRUE((*mixed)->info().hasVideo);
  }
}

TEST_F(GenerationTurnsTest, FailedVideoTurnsShowTheirToastAndClearTheRecord) {
  struct Case {
    std::string prompt;
    std::optional<LumoraToastMessage::Kind> kind;
    std::string toast;
  };
  // The prompts carry markers that make the backend fail in the given way. The second and third
  // both say "timed out", but a text with "Failed to respond." gets the general message, without
  // the reason in brackets.
  const Case cases[] = {
      {"[fault:status:8:quota exceeded]", LumoraToastMessage::Kind::rateLimitVideo, "Video limit reached."},
      {"[fault:status:13:Failed to respond. timed out]", std::nullopt, "Network connection error"},
      {"[fault:status:13:socket timed out]", std::nullopt, "Network connection error (timed out)"},
      {"[video:moderated]", std::nullopt, "Video moderated"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prompt);
    toasts_.clear();
    // Every case has a picture of its own, because the records are kept by URL and one case must
    // not find the entry of another.
    const std::string url = web_.baseURL() + "/lumora/pictures/fail-" + std::to_string(n++) + ".png";
    std::vector<std::pair<std::string, std::string>> failures;
    // The subscription has to be held for as long as failures are to arrive. Declared after
    // `failures`, it also ends before the list it writes to.
    auto sub = manager_->turns().videoGenerationError().sink([&](const auto& f) { failures.push_back(f); });
    manager_->turns().makeVideo(picture(url), c.prompt, std::nullopt, "feed");
    ASSERT_TRUE(runUntil([&] { return !toasts_.empty(); }));
    // The first toast ends the wait above; this pause gives a second toast or a second failure the
    // time to show up before they are counted.
    settle(100ms);
    EXPECT_EQ(toasts_.back().message, c.toast);
    EXPECT_EQ(toasts_.back().kind.has_value(), c.kind.has_value());
    EXPECT_TRUE(manager_->turns().imageURLToVideoGenConversationID().empty());
    // A moderated video is an answer, not a failed turn.
    EXPECT_EQ(failures.size(), c.prompt.starts_with("[fault") ? 1u : 0u);
  }
  // Holds over all the cases together, since videos_ is not cleared between them.
  EXPECT_TRUE(videos_.empty());
}

TEST_F(GenerationTurnsTest, ASlowCreationTimesOutAndItsRetryMakesTheVideo) {
  // Replaces the manager with one that gives up on creating a conversation after 400 ms, so the
  // timeout comes quickly.
  makeManager(400ms);
  // Holds up the next creation only, so the one made by the retry goes through.
  server_.stallNextConversationCreation();
  const std::string url = web_.baseURL() + "/lumora/pictures/slow.png";
  manager_->turns().makeVideo(picture(url), "", std::string("fast"), "library");
  ASSERT_TRUE(runUntil([&] { return !toasts_.empty(); }));
  EXPECT_EQ(toasts_[0].message, "Connection timed out.");
  EXPECT_EQ(toasts_[0].overrideShowDuration, 10.0);
  EXPECT_TRUE(hasEvent("image_feed_video_generation_error", "error", "conversation_creation_timeout"));
  ASSERT_TRUE(toasts_[0].retryHandler);
  toasts_[0].retryHandler();
  ASSERT_TRUE(runUntil([&] { return !videos_.empty(); }));
  // The retry was called without arguments, so the mode must have been kept from the first
  // request.
  EXPECT_EQ(videos_[0].mode, "fast");
  EXPECT_TRUE(hasEvent("image_feed_video_generation_start", "isRetry", "true"));
}

TEST_F(GenerationTurnsTest, MakingAVideoAgainStopsTheRunningOneAndAMissingURLSendsNothing) {
  const std::string url = web_.baseURL() + "/lumora/pictures/again.png";
  manager_->turns().makeVideo(picture(url), "", std::nullopt, "feed");
  ASSERT_TRUE(runUntil([&] { return manager_->turns().imageURLToVideoGenConversationID().contains(url); }));
  // Copied now, because the second request for the same picture replaces the entry under this URL.
  const std::string first = manager_->turns().imageURLToVideoGenConversationID().at(url);
  manager_->turns().makeVideo(picture(url, 50), "", std::nullopt, "feed");
  // Both conditions are needed: the replaced turn must not leave its record behind once the new
  // video is there.
  ASSERT_TRUE(runUntil([&] { return videos_.size() >= 1 && manager_->turns().imageURLToVideoGenConversationID().empty(); }));
  const auto paths = server_.receivedPaths();
  // The stop has to reach the server, not just end the local task; the printed line then shows
  // that it was the first conversation that was stopped.
  EXPECT_NE(std::find(paths.begin(), paths.end(), "/zorb_api.Chat/StopConversationInflightResponses"), paths.end());
  EXPECT_NE(std::find(printed_.begin(), printed_.end(),
                      "Stopping inflight video request for conversationID: " + first),
            printed_.end());

  // Lets requests still under way from the turn above arrive first. Otherwise they would be
  // counted against the request without a URL.
  settle(200ms);
  const auto before = server_.receivedPaths().size();
  manager_->turns().makeVideo(LumoraImage{}, "a prompt", std::nullopt, "feed");
  settle(100ms);
  ASSERT_FALSE(toasts_.empty());
  EXPECT_EQ(toasts_.back().message, "Could not generate video: no image url");
  EXPECT_TRUE(hasEvent("image_feed_video_generation_error", "readableDescription", "Image URL is missing."));
  // The missing URL is noticed before anything is sent, so the count of requests stays as it was.
  EXPECT_EQ(server_.receivedPaths().size(), before);
}

TEST_F(GenerationTurnsTest, AGenerationCutOffByAQuitIsResumedAtTheNextStart) {
  const std::string url = web_.baseURL() + "/lumora/pictures/resume.png";
  // The reply stalls after its progress: the app quits while it streams.
  manager_->turns().makeVideo(picture(url), "[fault:stall@3]", std::nullopt, "feed");
  ASSERT_TRUE(runUntil([&] { return manager_->turns().imageURLToVideoGenConversationID().contains(url); }));
  const std::string conversationID = manager_->turns().imageURLToVideoGenConversationID().at(url);
  // A new manager stands for the next start of the app. It knows the conversation only from what
  // the old one saved in the settings.
  makeManager();
  ASSERT_EQ(manager_->turns().imageURLToVideoGenConversationID().at(url), conversationID);

  manager_->turns().reconnectPendingVideoRequests();
  EXPECT_TRUE(store_->list().conversation(conversationID));
  ASSERT_TRUE(runUntil([&] { return manager_->turns().imageURLToVideoGenConversationID().empty(); }));
  // Exactly one reconnect was made, with the conversation's ID in both places.
  EXPECT_EQ(reconnects_, std::vector<std::string>{conversationID + " " + conversationID});
  EXPECT_NE(std::find(printed_.begin(), printed_.end(), "Task is cancelled? false"), printed_.end());

  // A resumption cancelled by a new generation of the picture keeps the record.
  reconnectTime_ = 5s;
  manager_->turns().makeVideo(picture(url), "[fault:stall@3]", std::nullopt, "feed");
  ASSERT_TRUE(runUntil([&] { return manager_->turns().imageURLToVideoGenConversationID().contains(url); }));
  makeManager();
  // With reconnectTime_ at five seconds this resumption is still running when the new generation
  // starts below.
  manager_->turns().reconnectPendingVideoRequests();
  // The wait below must see a line printed from here on, not one left from an earlier task.
  printed_.clear();
  LumoraImage running = picture(url, 40);
  manager_->turns().makeVideo(running, "", std::nullopt, "feed");
  ASSERT_TRUE(runUntil([&] {
    return std::find(printed_.begin(), printed_.end(), "Task is cancelled? true") != printed_.end();
  }));
  // The entry now belongs to the new generation. Had the cancelled resumption cleared it on its
  // way out, that generation could not be resumed after a quit.
  EXPECT_TRUE(manager_->turns().imageURLToVideoGenConversationID().contains(url));
}

TEST_F(GenerationTurnsTest, MoreSoundForAVideoRunsOnceAtATime) {
  LumoraImage item = picture(web_.baseURL() + "/lumora/pictures/sound.png");
  // The video's ID is taken from this address: the folder name before the file, here "video-9".
  item.videoURL = web_.baseURL() + "/lumora/generated/video-9/generated_video.mp4";
  manager_->turns().generateAudio(item);
  manager_->turns().generateAudio(item);  // already running: ignored
  // Read before the loop runs again, so the ID is entered during the call itself. That is what
  // lets the second call find the first one running.
  EXPECT_EQ(manager_->turns().currentAudioLoadingVideoIDs(), std::set<std::string>{"video-9"});
  ASSERT_TRUE(runUntil([&] { return manager_->turns().currentAudioLoadingVideoIDs().empty(); }));
  // Two calls, one result: the ignored one is dropped, not queued for later.
  ASSERT_EQ(audios_.size(), 1u);
  EXPECT_EQ(audios_[0].videoID, "video-9");
  ASSERT_EQ(audios_[0].audioURLs.size(), 1u);
  EXPECT_FALSE(download(audios_[0].audioURLs[0], "more.flac").empty());
  EXPECT_TRUE(toasts_.empty());

  // An item without a video gets nothing.
  manager_->turns().generateAudio(picture("https://img.example/still.png"));
  EXPECT_TRUE(manager_->turns().currentAudioLoadingVideoIDs().empty());
}

TEST_F(GenerationTurnsTest, EditInstructionsContinueOneConversationPerPicture) {
  const std::string asset = "asset-42";
  manager_->turns().editUploadedImage(asset, "make the sky purple");
  // Counts the finished replies in the picture's edit conversation, and gives 0 while there is
  // none yet. The user's own messages do not count, so the number equals the turns answered so
  // far.
  auto finishedTurns = [&] {
    const auto& turns = manager_->imageAssetIDToImageEditConversation();
    auto it = turns.find(asset);
    if (it == turns.end()) return 0;
    int finished = 0;
    for (const auto& m : it->second.messages) finished += !m.isUser && m.isFinished;
    return finished;
  };
  ASSERT_TRUE(runUntil([&] { return finishedTurns() == 1; }));
  // Copied, so that it can be compared after the second instruction. The first half of the pair is
  // the ID the store knows the conversation by.
  const auto firstConversation = manager_->turns().imageAssetIDToEditImageConversationID().at(asset);
  EXPECT_FALSE(firstConversation.second.empty());
  // The picture is attached to the first instruction only; the second one below goes out with no
  // attachment and builds on the reply before it.
  EXPECT_TRUE(logged("file attachments: 1, webpageURLs: [], max image gen: 0, parent response ID: "));
  // Index 0 is the instruction and index 1 its reply. This is a reference into the manager's own
  // list, so it is used before the next turn adds to that list.
  const auto& reply = manager_->imageAssetIDToImageEditConversation().at(asset).messages.at(1);
  ASSERT_FALSE(reply.generatedImages.empty());

  const auto answered = store_->list().conversation(firstConversation.first);
  ASSERT_TRUE(answered && !answered->messages.empty() && answered->messages.back().responseID);
  // The server's ID for the first reply, which the second instruction must name as its parent.
  const std::string firstReply = *answered->messages.back().responseID;

  manager_->turns().editUploadedImage(asset, "now add a moon");
  ASSERT_TRUE(runUntil([&] { return finishedTurns() == 2; }));
  // The second instruction answers the first reply in the same conversation.
  EXPECT_EQ(manager_->turns().imageAssetIDToEditImageConversationID().at(asset), firstConversation);
  EXPECT_TRUE(logged("file attachments: 0, webpageURLs: [], max image gen: 0, parent response ID: " + firstReply));
  // Two instructions and two replies, all under the same asset.
  EXPECT_EQ(manager_->imageAssetIDToImageEditConversation().at(asset).messages.size(), 4u);
  EXPECT_TRUE(toasts_.empty());
}

TEST(VideoTurnTexts, ErrorTextsMetadataAndTurnText) {
  // The second entry fits two of the patterns and shows which one wins. The fourth has a
  // typographic apostrophe, not a plain one. A text that fits no pattern is passed on unchanged.
  const std::pair<const char*, const char*> errors[] = {
      {"RPC response missing status", "Network connection error"},
      {"Failed to respond. then timed out", "Network connection error"},
      {"unexpected content-type: text/html", "Network connection error (incorrect data format)"},
      {"The operation couldn\u2019t be completed.", "Network connection error"},
      {"Failed to read response.", "Network connection error"},
      {"request timed out", "Network connection error (timed out)"},
      {"Something else", "Something else"},
  };
  for (const auto& [description, text] : errors) {
    EXPECT_EQ(LumoraGenerationTurns::videoGenerationErrorText(description), text) << description;
  }
  // With neither a source nor a speech text there is no metadata at all, rather than an empty
  // object.
  EXPECT_FALSE(LumoraGenerationTurns::makeVideoGenerationMetadata(std::nullopt, std::nullopt));
  // Compared as text, so the nesting, the order of the keys and the absence of spaces all count.
  EXPECT_EQ(LumoraGenerationTurns::makeVideoGenerationMetadata("video_prompt", "hello there")->dump(),
            R"({"modelConfigOverride":{"modelMap":{"videoGenSource":"video_prompt","videoGenModelConfig":{"speechText":"hello there"}}}})");
  LumoraGenerationTurns::VideoTurnArguments uploaded;
  uploaded.prompt = "waves";
  uploaded.mode = "fun";
  uploaded.uploadedAssetID = "asset-1";
  // An uploaded picture has no URL to put in front, so the text begins with the space that would
  // have followed it.
  EXPECT_EQ(LumoraGenerationTurns::videoTurnText(uploaded), " waves --mode=fun");
}

}  // namespace
}  // namespace zorb::imagegen
