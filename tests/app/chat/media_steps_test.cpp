/*
 * Checks what the media parts of a response stream do to a reply: image placeholders and images,
 * the aspect ratio, video and audio results. Builder functions make wire chunks, consume turns
 * them into app chunks and runs them through the store on the test loop, and the tests then read
 * the reply, the collected channel values and the recorded service calls. Other tests call single
 * steps of the store directly, such as finishing a message or applying a final video answer. Hooks
 * must be in place before makeStore, while turn fields and collectors are set after it.
 */
#include <gtest/gtest.h>

#include "app/chat/conversations_manager.h"
#include "app/chat/request_text.h"
#include "app/chat/store_fixture.h"
#include "app/models/message_changes.h"
#include "app/chat/wire_chunks.h"

namespace zorb::chat {
namespace {

using namespace std::chrono_literals;
using models::Conversation;
using models::GeneratedImage;
using models::Message;
using testing::Collected;
using testing::StoreFixture;
using testing::WireChunk;

// ---- Chunk builders ----

WireChunk skerrinAction() {
  // In the table below this action alone calls for placeholders up to the turn's image limit,
  // giving the ids 0 to 3.
  WireChunk c;
  c.mutable_query_action()->set_type("skerrin");
  return c;
}
WireChunk imageCountChunk(int count) {
  WireChunk c;
  c.mutable_image_attachment_info()->set_image_attachment_count(count);
  return c;
}
// Progress is set when given, so a chunk can also stand for an image whose progress was not
// reported.
WireChunk imageChunk(std::string id, std::optional<int> progress = std::nullopt, std::string url = "") {
  WireChunk c;
  c.set_response_id("z-r");
  auto* image = c.mutable_streaming_image_generation_response();
  image->set_image_id(std::move(id));
  image->set_image_url(std::move(url));
  if (progress) image->set_progress(*progress);
  return c;
}
WireChunk dimensionsChunk(unsigned width, unsigned height) {
  WireChunk c;
  c.mutable_image_dimensions()->set_width(width);
  c.mutable_image_dimensions()->set_height(height);
  return c;
}
// The id, image reference, mode and audio URL are the same in each chunk built here, so several
// chunks read as updates of one video. Progress, URL and moderation are set on request, which lets
// a test send them apart or together.
WireChunk videoChunk(std::optional<int> progress, std::optional<std::string> url, bool moderated = false) {
  WireChunk c;
  auto* video = c.mutable_streaming_video_generation_response();
  video->set_video_id("v1");
  video->set_image_reference("https://uploads.zorb.dev/img.png");
  video->set_mode("normal");
  video->add_audio_urls("https://a/1.mp3");
  if (progress) video->set_progress(*progress);
  if (url) video->set_video_url(*url);
  if (moderated) video->set_moderated(true);
  return c;
}
WireChunk audioChunk(std::vector<std::string> urls) {
  WireChunk c;
  auto* audio = c.mutable_streaming_audio_generation_response();
  // The same video id as in videoChunk, so the audio belongs to that video.
  audio->set_video_id("v1");
  for (auto& u : urls) audio->add_audio_urls(u);
  return c;
}

class MediaStepsTest : public ::testing::Test, public StoreFixture {
 protected:
  void SetUp() override { makeStore(true); }

  // A store with (or without) an image generation manager, holding one
  // conversation: a user message and its loading reply.
  void makeStore(bool withManager) {
    // Starts from the fixture's recording services and replaces the callbacks whose calls these
    // tests count themselves.
    auto svc = services.make();
    svc.logFirstTokenTime = [this](telemetry::QueryType type, const std::string&) { firstTokenTypes.push_back(type); };
    svc.addUserSatisfactionPoints = [this](int delta) { points += delta; };
    // The closure keeps its own copy of the pointer. A test that replaces manager must call
    // makeStore again, or the store goes on using the old hooks.
    if (withManager) svc.imageGenerationManager = [m = manager] { return m; };
    store = ConversationsManager::create(loop, testing::noSession(), svc);
    Message user;
    user.localID = "u1";
    user.sender = models::Sender::user;
    user.createTime = store->context().now();
    Message reply = Message::assistantPlaceholder(user, std::nullopt, std::nullopt, store->context().now());
    // The placeholder makes its own local id, so it is kept here for the later lookups.
    replyID = reply.localID;
    Conversation::Fields fields;
    fields.conversationID = "c1";
    Conversation conversation(fields, {user, reply}, store->context().now());
    store->list().replaceConversations({conversation});
    store->list().select(conversation.localID);
    // Sets the ids and the limit and leaves the other fields of the turn as they were; a video or
    // asset id from before stays until a test assigns it.
    turn.conversationLocalID = conversation.localID;
    turn.conversationID = "c1";
    turn.userMessageLocalID = "u1";
    turn.zorbMessageLocalID = replyID;
    // Bounds the placeholders made for an image-model reply: a limit of 4 gives the ids 0, 1, 2
    // and 3.
    turn.imageLimit = 4;
  }

  void consume(std::vector<WireChunk> chunks) {
    // The coroutine takes what it needs as parameters by value, which are kept in its frame.
    // Captures would be read through the lambda object, which would then have to outlive the task.
    auto body = [](std::shared_ptr<ConversationsManager> s, ConversationsManager::StreamTurn t,
                   std::shared_ptr<ResponseChunkStream> c) -> runtime::Task<void> {
      (void)co_await s->consumeResponseStream(t, c);
    };
    auto handle = runtime::spawn(loop, body(store, turn, chunkStreamOf(testing::appChunks(chunks))));
    // Half a second is enough for these streams to be taken in, yet less than the second after
    // which a finished reply completes its image-edit message; the image-edit test relies on that
    // gap.
    loop.advance(500ms);
  }

  // Returns a copy, so it has to be called again to see later changes. Neither lookup is checked:
  // the conversation and the message must exist.
  Message message(const std::string& id) { return *store->list().conversation(turn.conversationLocalID)->messageTree.find(id); }
  // Keeps the stored order, since the tests check which placeholder an image has replaced and not
  // just which images are there.
  std::vector<std::string> imageIDs() {
    std::vector<std::string> ids;
    for (const auto& image : message(replyID).generatedImages) ids.push_back(image.id);
    return ids;
  }

  // Shared with the store's services, so a test can set hooks and read the maps that the store
  // fills in.
  std::shared_ptr<ImageGenerationHooks> manager = std::make_shared<ImageGenerationHooks>();
  std::vector<telemetry::QueryType> firstTokenTypes;
  // A running sum of the deltas passed to the service, not the last one.
  int points = 0;
  ConversationsManager::StreamTurn turn;
  std::string replyID;
};

// One row of the table test: the chunks, the conditions they are consumed under and what must come
// of them. The defaults stand for no effect, so a row names just what its chunks should change.
struct MediaCase {
  std::string name;
  std::vector<WireChunk> chunks;
  bool withManager = true;
  bool overrideGate = false;
  // An input, copied to the turn before the stream starts; moderation sends a streaming error when
  // it is present.
  std::optional<std::string> videoID;
  std::vector<std::string> imageIDs;
  std::map<std::string, std::size_t> events;  // expected counts; events not named must not occur
  std::size_t imageFirstTokens = 0;
  // When none, the reply must have no target ratio at all after the stream.
  std::optional<double> aspectRatio;
  std::size_t progresses = 0, videosStreamed = 0, audios = 0, toasts = 0, streamingErrors = 0;
};

TEST_F(MediaStepsTest, MediaChunksChangeTheReplyAndPublishAsTheyShould) {
  // Each of these names is counted in each case, so an event that a row does not mention fails the
  // test if it occurs.
  const std::vector<std::string> watched = {"generated_image_normal_load", "chat_image_generated",
                                            "chat_lumora_image_generated", "image_feed_video_generation_moderated",
                                            "image_feed_video_generated", "image_feed_audio_generated"};
  // Example for the row on filling in order: a count of 2 makes placeholders 0 and 1, image a
  // replaces 0, b replaces 1, and c finds none left and is appended. The second chunk for a
  // updates the image already there, so the ids end as a, b, c and the first-image events stay at
  // one.
  const std::vector<MediaCase> cases = {
      {.name = "placeholders are made once",
       .chunks = {skerrinAction(), imageCountChunk(2)},
       .imageIDs = {"0", "1", "2", "3"}},
      {.name = "an attachment count of 0 calls for none; an image-model reply for the limit",
       .chunks = {imageCountChunk(0), [] { WireChunk c; c.mutable_model_response()->set_query_type("skerrin"); return c; }()},
       .imageIDs = {"0", "1", "2", "3"}},
      {.name = "streamed images fill placeholders in order, then append; first-image analytics once",
       .chunks = {imageCountChunk(2), imageChunk("a", 50), imageChunk("b"), imageChunk("c"), imageChunk("a", 100)},
       .imageIDs = {"a", "b", "c"},
       .events = {{"generated_image_normal_load", 1}, {"chat_image_generated", 1}},
       .imageFirstTokens = 1},
      {.name = "a count after the first streamed image makes no placeholders",
       .chunks = {imageChunk("x"), imageCountChunk(3)},
       .imageIDs = {"x"},
       .events = {{"generated_image_normal_load", 1}, {"chat_image_generated", 1}},
       .imageFirstTokens = 1},
      {.name = "a finished image is recorded with the override gate on",
       .chunks = {imageCountChunk(1), imageChunk("a", 100, "https://i/a.png")},
       .overrideGate = true,
       .imageIDs = {"a"},
       .events = {{"generated_image_normal_load", 1}, {"chat_image_generated", 1}, {"chat_lumora_image_generated", 1}},
       .imageFirstTokens = 1},
      {.name = "dimensions with a zero side change nothing", .chunks = {dimensionsChunk(0, 768), dimensionsChunk(1024, 0)}},
      {.name = "dimensions set the ratio", .chunks = {dimensionsChunk(1024, 768)}, .aspectRatio = 1024.0 / 768.0},
      {.name = "video progress and result",
       .chunks = {videoChunk(40, std::nullopt), videoChunk(std::nullopt, "https://v/1.mp4")},
       .events = {{"image_feed_video_generated", 1}},
       .progresses = 1,
       .videosStreamed = 1},
      {.name = "a video result without the manager is still logged and published",
       .chunks = {videoChunk(std::nullopt, "https://v/1.mp4")},
       .withManager = false,
       .events = {{"image_feed_video_generated", 1}},
       .videosStreamed = 1},
      {.name = "a moderated video with a URL is neither counted nor published",
       .chunks = {videoChunk(std::nullopt, "https://v/1.mp4", true)},
       .videoID = "v1",
       .events = {{"image_feed_video_generation_moderated", 1}},
       .toasts = 1,
       .streamingErrors = 1},
      {.name = "moderation without a video id sends no streaming error",
       .chunks = {videoChunk(std::nullopt, std::nullopt, true)},
       .events = {{"image_feed_video_generation_moderated", 1}},
       .toasts = 1},
      {.name = "audio with URLs is published; an empty list does nothing",
       .chunks = {audioChunk({}), audioChunk({"https://a/1.mp3", "https://a/2.mp3"})},
       .events = {{"image_feed_audio_generated", 1}},
       .audios = 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // New hooks for each case give empty maps and subjects without earlier listeners; they must
    // exist before makeStore hands them to the store.
    manager = std::make_shared<ImageGenerationHooks>();
    int videosCounted = 0;
    manager->incrementVideosGenerated = [&] { ++videosCounted; };
    services.events.clear();
    services.gates["ios_use_lumora_model_override"] = c.overrideGate;
    firstTokenTypes.clear();
    makeStore(c.withManager);
    // Assigned even when the row has none, which clears the id left by an earlier row.
    turn.videoID = c.videoID;
    // The channels belong to the store just made, so the collectors are attached after makeStore
    // and before the chunks are consumed.
    Collected<VideoProgress> progresses(store->channels().videoProgressUpdated());
    Collected<VideoStreamed> videos(store->channels().videoStreamed());
    Collected<AudioStreamed> audios(store->channels().audioStreamed());
    Collected<std::optional<LumoraToastMessage>> toasts(manager->showErrorMessage);
    Collected<std::string> errors(manager->videoGenerationStreamingError);

    consume(c.chunks);

    EXPECT_EQ(imageIDs(), c.imageIDs);
    for (const auto& name : watched) {
      const auto it = c.events.find(name);
      // A watched name that the row leaves out is expected zero times.
      EXPECT_EQ(services.eventCount(name), it == c.events.end() ? 0u : it->second) << name;
    }
    EXPECT_EQ(std::count(firstTokenTypes.begin(), firstTokenTypes.end(), telemetry::QueryType::image),
              static_cast<long>(c.imageFirstTokens));
    // Compares two optionals, so a missing ratio and a wrong one both fail.
    EXPECT_EQ(message(replyID).imageGenerationTargetAspectRatio, c.aspectRatio);
    EXPECT_EQ(progresses.values.size(), c.progresses);
    EXPECT_EQ(videos.values.size(), c.videosStreamed);
    EXPECT_EQ(audios.values.size(), c.audios);
    EXPECT_EQ(toasts.values.size(), c.toasts);
    EXPECT_EQ(errors.values.size(), c.streamingErrors);
    // The count goes through a hook of the manager; without a manager it stays 0 although the
    // video is still published.
    EXPECT_EQ(videosCounted, c.withManager ? static_cast<int>(c.videosStreamed) : 0);
    if (c.videosStreamed && c.withManager) {
      // The finished video is also filed under the image it was made from, which is how the
      // manager finds it again.
      EXPECT_EQ(manager->imageReferenceToRemoteVideo["https://uploads.zorb.dev/img.png"], "https://v/1.mp4");
    }
  }
}

TEST_F(MediaStepsTest, PublishedMediaCarryTheirFields) {
  // Set on the turn and not in any chunk; it must come back as the asset id in both the progress
  // and the finished video.
  turn.videoImageAssetID = "asset-v";
  Collected<VideoProgress> progresses(store->channels().videoProgressUpdated());
  Collected<VideoStreamed> videos(store->channels().videoStreamed());
  Collected<AudioStreamed> audios(store->channels().audioStreamed());
  consume({videoChunk(40, std::nullopt), videoChunk(std::nullopt, "https://v/1.mp4"), audioChunk({"https://a/9.mp3"}),
           imageCountChunk(2), imageChunk("a", 50, "https://i/a.png")});
  ASSERT_EQ(progresses.values.size(), 1u);
  EXPECT_EQ(progresses.values[0], (VideoProgress{"https://uploads.zorb.dev/img.png", "asset-v", 40}));
  ASSERT_EQ(videos.values.size(), 1u);
  // The audio URL and the mode come from the video chunk itself, not from the separate audio chunk
  // sent after it.
  EXPECT_EQ(videos.values[0], (VideoStreamed{"https://uploads.zorb.dev/img.png", "asset-v", "https://v/1.mp4",
                                             {"https://a/1.mp3"}, "normal", ""}));
  ASSERT_EQ(audios.values.size(), 1u);
  EXPECT_EQ(audios.values[0], (AudioStreamed{"v1", {"https://a/9.mp3"}}));
  const auto generated = std::find_if(services.events.begin(), services.events.end(), [](const auto& e) {
    return e.name == "image_feed_video_generated";
  });
  // Stops here if the event was not recorded, as the next line reads through the iterator.
  ASSERT_NE(generated, services.events.end());
  EXPECT_EQ(generated->properties->at("is_user_uploaded"), telemetry::AnalyticsValue(true));
  const auto images = message(replyID).generatedImages;
  ASSERT_EQ(images.size(), 2u);
  // Image progress is kept as a fraction, so 50 becomes 0.5, whereas the video progress above
  // stays 40. Image a took the place of placeholder 0, which leaves placeholder 1 without a URL
  // and at 0.
  EXPECT_EQ(images[0], (GeneratedImage{"a", "https://i/a.png", 0.5, false, std::nullopt}));
  EXPECT_EQ(images[1], (GeneratedImage{"1", std::nullopt, 0.0, false, std::nullopt}));
}

TEST_F(MediaStepsTest, TheImageEditConversationOfTheAssetMirrorsImagesAndRatio) {
  LumoraImageEditConversation edits;
  // A message of another reply stands first, so the mirroring has to match by local id and not by
  // position.
  edits.messages.push_back({.messageLocalID = "other"});
  edits.messages.push_back({.messageLocalID = replyID});
  manager->imageAssetIDToImageEditConversation["asset-1"] = edits;
  // Ties the turn to the edit conversation stored under this asset.
  turn.imageAssetID = "asset-1";
  Collected<std::string> changedFor(manager->imageAssetIDToImageEditConversationChangedFor);
  consume({imageCountChunk(2), dimensionsChunk(800, 400), imageChunk("a", 100, "https://i/a.png")});
  const auto& mirrored = manager->imageAssetIDToImageEditConversation["asset-1"].messages;
  EXPECT_TRUE(mirrored[0].generatedImages.empty());
  EXPECT_EQ(mirrored[1].generatedImages, message(replyID).generatedImages);
  // 800 / 400 = 2.0, from the dimensions chunk.
  EXPECT_EQ(mirrored[1].aspectRatio, 2.0);
  EXPECT_FALSE(mirrored[1].isFinished);
  // One announcement for each of the three chunks: the placeholders, the ratio and the image.
  EXPECT_EQ(changedFor.values, (std::vector<std::string>{"asset-1", "asset-1", "asset-1"}));
  // consume has already advanced 500 ms, so 500 + 600 = 1100 ms passes the one-second mark.
  // Completing the message adds the fourth announcement.
  loop.advance(600ms);  // the finished reply completes its image-edit message a second later
  EXPECT_TRUE(manager->imageAssetIDToImageEditConversation["asset-1"].messages[1].isFinished);
  EXPECT_EQ(changedFor.values.size(), 4u);
}

TEST_F(MediaStepsTest, AReplyThatGeneratedImagesOfAQuotedPromptKicksOffThatRequest) {
  // One finished reply and the request it should lead to; a row without a prompt must start
  // nothing.
  struct Case {
    std::string name;
    std::string text;
    bool isSkerrin = false;
    bool gates = true;
    std::optional<std::string> prompt;  // none: no request
  };
  const std::vector<Case> cases = {
      {.name = "quoted prompt", .text = "I generated images of 'a red fox' for you", .prompt = "a red fox"},
      {.name = "no generated images", .text = "here is 'a red fox'"},
      {.name = "no quote", .text = "I generated images for you"},
      {.name = "image-model reply", .text = "I generated images of 'a red fox'", .isSkerrin = true},
      {.name = "gates off", .text = "I generated images of 'a red fox'", .gates = false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    manager = std::make_shared<ImageGenerationHooks>();
    std::vector<std::pair<std::string, std::string>> requests;
    bool connected = false;
    manager->startConnectionIfNotConnected = [&] { connected = true; };
    manager->chatImageRequest = [&](const std::string& prompt, const std::string& requestID) {
      requests.emplace_back(prompt, requestID);
      // The stream is filled and finished before it is returned. The first URL comes twice, so the
      // two URLs expected below show that repeats are dropped and the order of arrival is kept.
      auto [stream, feed] = runtime::AsyncStream<std::string>::make();
      for (const char* url : {"https://i/1", "https://i/2", "https://i/1"}) feed.yield(url);
      feed.finish();
      return std::move(stream);
    };
    // Both gates are switched together, so the row with gates off shows the result without either.
    services.gates["ios_use_lumora_model_override"] = c.gates;
    services.gates["ios_chat_lumora_auto_kickoff"] = c.gates;
    makeStore(true);
    // The text is put in place before the message is finished, because finishing is the step that
    // looks for a quoted prompt in it.
    store->edits().updateMessage(turn.conversationLocalID, replyID, [&](Message& m) {
      m.message = c.text;
      m.isSkerrin = c.isSkerrin;
    });
    store->finishMessage(turn.conversationLocalID, replyID, std::nullopt);
    // Gives the loop time to read the URLs from the stream into the channels.
    loop.advance(1s);
    if (!c.prompt) {
      EXPECT_TRUE(requests.empty());
      EXPECT_FALSE(store->channels().lumoraKickedOffRequestID(replyID));
      continue;
    }
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].first, *c.prompt);
    EXPECT_TRUE(connected);
    // The store chooses the request id, so it is compared with the id that the hook received.
    EXPECT_EQ(store->channels().lumoraKickedOffRequestID(replyID), requests[0].second);
    EXPECT_EQ(store->channels().lumoraURLStrings(replyID),
              (std::vector<std::string>{"https://i/1", "https://i/2"}));
  }
}

TEST_F(MediaStepsTest, SignedIdsArePlaceholdersAndAnEmptyIdIsNot) {
  // The first two ids read as signed whole numbers and count as placeholders; the last two hold no
  // digits and count as images. So p replaces -1, q replaces +2, and r finds no placeholder left
  // and goes to the end.
  store->list().applyMessageChange(turn.conversationLocalID, replyID, models::MessageChanges::custom([](Message& m) {
                              m.generatedImages = {{.id = "-1"}, {.id = "+2"}, {.id = ""}, {.id = "+"}};
                            }));
  for (const char* id : {"p", "q", "r"}) {
    // Copied by value, because the vector it is taken from is a temporary that ends with this
    // statement.
    const ResponseChunk chunk = testing::appChunks({imageChunk(id)})[0];
    store->applyStreamingImageGenerationResponse(turn.conversationLocalID, replyID, chunk, id, std::nullopt);
  }
  EXPECT_EQ(imageIDs(), (std::vector<std::string>{"p", "q", "", "+", "r"}));
}

TEST(ImagesOrdered, FollowsTheOldURLsOnlyWhenEveryRebuiltImageIsFound) {
  Message old;
  // The old order by URL is u2, then u1, with an image without a URL between them. The rebuilt x
  // (u1) and y (u2) are therefore returned as y, x.
  old.generatedImages = {{.id = "1", .url = "u2"}, {.id = "2"}, {.id = "3", .url = "u1"}};
  Message rebuilt;
  rebuilt.generatedImages = {{.id = "x", .url = "u1"}, {.id = "y", .url = "u2"}};
  EXPECT_EQ(ConversationsManager::imagesOrdered(old, rebuilt),
            (std::vector<GeneratedImage>{{.id = "y", .url = "u2"}, {.id = "x", .url = "u1"}}));
  // No old image has u3, so the old order is not applied even to the images that were found, and
  // the rebuilt list comes back as x, y, z.
  rebuilt.generatedImages.push_back({.id = "z", .url = "u3"});
  EXPECT_EQ(ConversationsManager::imagesOrdered(old, rebuilt), rebuilt.generatedImages);
}

TEST_F(MediaStepsTest, AFinalAnswerToAVideoRequestEarnsAPointOrReportsTheFailure) {
  // One final answer and its outcome: a point, nothing, or a failure shown by a toast, an event, a
  // streaming error and a last progress value.
  struct Case {
    std::string name;
    std::optional<std::pair<bool, bool>> request;  // (videoGen, audioGen); none: no recorded request
    std::string answer;
    bool internalGate = false;
    int points = 0;
    std::optional<std::string> toast;
    std::optional<std::string> details;
    std::string event;
  };
  // A point is due when no request was recorded, when it asked for neither video nor audio, or
  // when the answer says that a video was generated. An audio request earns none. Another answer
  // to a video request is a failure, reported as moderation if the text says so.
  const std::vector<Case> cases = {
      {.name = "no request", .answer = "hi", .points = 1},
      {.name = "plain request", .request = std::pair{false, false}, .answer = "hi", .points = 1},
      {.name = "audio request", .request = std::pair{false, true}, .answer = "hi"},
      {.name = "video made", .request = std::pair{true, false}, .answer = "Done: I generated a video.", .points = 1},
      {.name = "moderated in any case and with accents",
       .request = std::pair{true, false},
       .answer = "This was MODÉRATED, sorry",
       .toast = "Video moderated",
       .event = "image_feed_video_generation_moderated"},
      {.name = "other error without the internal gate",
       .request = std::pair{true, false},
       .answer = "server fell over",
       .toast = "Video generation error",
       .event = "image_feed_video_gen_other_error"},
      {.name = "other error with the internal gate",
       .request = std::pair{true, false},
       .answer = "server fell over",
       .internalGate = true,
       .toast = "Video generation error",
       .details = "server fell over",
       .event = "image_feed_video_gen_other_error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    manager = std::make_shared<ImageGenerationHooks>();
    services.events.clear();
    services.gates["is_orda_internal"] = c.internalGate;
    // The service callback adds to this member, so it is set back before each row.
    points = 0;
    makeStore(true);
    store->list().applyMessageChange(turn.conversationLocalID, "u1", models::MessageChanges::custom([&](Message& m) {
                                // Leaves the user message without a recorded request, which is the
                                // first row's situation.
                                if (!c.request) return;
                                models::AnyAddResponseRequest r;
                                r.toolOverrides.videoGen = c.request->first;
                                r.toolOverrides.audioGen = c.request->second;
                                m.sentAddResponseRequest = r;
                              }));
    Collected<std::optional<LumoraToastMessage>> toasts(manager->showErrorMessage);
    Collected<std::string> errors(manager->videoGenerationStreamingError);
    Collected<VideoProgress> progresses(store->channels().videoProgressUpdated());
    ResponseChunk answer;
    answer.modelResponse = ResponseChunk::Reply{.message = c.answer};
    // Called directly, without a stream; the two last arguments must come back in the error and in
    // the progress.
    store->applyVideoGenerationResponse(turn.conversationLocalID, "u1", answer, "v9", "asset-9");

    EXPECT_EQ(points, c.points);
    if (!c.toast) {
      EXPECT_TRUE(toasts.values.empty());
      // A row without a toast must not publish progress either, as the value of 100 belongs to the
      // failure path.
      EXPECT_TRUE(progresses.values.empty());
      continue;
    }
    ASSERT_EQ(toasts.values.size(), 1u);
    EXPECT_EQ(toasts.values[0]->message, *c.toast);
    EXPECT_FALSE(toasts.values[0]->kind);
    // The answer's text is passed on as details just in the row where the internal gate is on.
    EXPECT_EQ(toasts.values[0]->videoGenerationErrorDetails, c.details);
    EXPECT_EQ(services.eventCount(c.event), 1u);
    EXPECT_EQ(errors.values, (std::vector<std::string>{"v9"}));
    // A failed video is published at 100, so a listener that follows progress sees it come to an
    // end.
    EXPECT_EQ(progresses.values, (std::vector<VideoProgress>{{"v9", "asset-9", 100}}));
  }
}

TEST_F(MediaStepsTest, CustomPersonalityPrefersTheCompanionsPrompt) {
  // The service closures hold these flags by reference, so the test changes them while one store
  // stays in use; the prompts must be looked up at each call and not kept.
  bool customize = true;
  bool controller = false;
  auto svc = services.make();
  svc.companionSystemPrompt = [&](const std::string& id) -> std::optional<std::string> {
    if (!controller) return std::nullopt;
    return "companion " + id;
  };
  svc.isCustomizeEnabled = [&] { return customize; };
  svc.activePersonalityPrompt = [] { return std::optional<std::string>("custom"); };
  store = ConversationsManager::create(loop, testing::noSession(), svc);
  EXPECT_EQ(store->customPersonalityForRequest(), "custom");
  store->list().selectCompanion("mirel");
  EXPECT_EQ(store->customPersonalityForRequest(), "custom");  // no character controller
  controller = true;
  // The custom prompt is still available here, so this shows that the companion's prompt goes
  // first.
  EXPECT_EQ(store->customPersonalityForRequest(), "companion mirel");
  controller = false;
  customize = false;
  // With customizing off, the active prompt is ignored although its service still returns a text.
  EXPECT_EQ(store->customPersonalityForRequest(), std::nullopt);
}

TEST(RequestText, PlaceholderOnlyForBlankTextWithFiles) {
  // Without files blank text is returned unchanged; with a file, blank text including a line break
  // becomes the question. Text with content keeps its outer spaces, so trimming serves the test
  // for blankness alone.
  EXPECT_EQ(messageTextOrPlaceholder("  ", 0), "  ");
  EXPECT_EQ(messageTextOrPlaceholder(" \n ", 1), "What's this?");
  EXPECT_EQ(messageTextOrPlaceholder(" hi ", 2), " hi ");
  // The first occurrence decides the place: b, a, b, c, a becomes b, a, c, without sorting.
  EXPECT_EQ(uniqued({"b", "a", "b", "c", "a"}), (std::vector<std::string>{"b", "a", "c"}));
}

}  // namespace
}  // namespace zorb::chat
