#include "app/imagegen/engine/lumora_feed_prompts.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/foundation/json_text.h"
#include "platform/websocket/scripted_web_socket.h"

namespace zorb::imagegen {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using websocket::WebSocketEvent;
using Event = LumoraOutputEvent;
using State = ImageGenerationConnectionState;

class LumoraFeedPromptsTest : public ::testing::Test {
 protected:
  LumoraFeedPromptsTest() {
    FeedLog quiet{.log = [](std::string_view, telemetry::LogLevel) {}, .print = [](std::string_view) {}};
    client_ = std::make_unique<LumoraSpeechRecognizer>(
        loop_, sockets_.factory(),
        LumoraSpeechRecognizer::Environment{.feedURL = [] { return std::string("wss://feed.zorb.dev/ws"); },
                                            .log = quiet});
    prompts_ = std::make_unique<LumoraFeedPrompts>(
        loop_, *client_,
        LumoraFeedPrompts::Services{.userSettings = [this] { return settings_; },
                                    .recordEvent = [this](const FeedAnalyticsEvent& e) { recorded_.push_back(e); },
                                    .log = quiet});
    subs_.push_back(prompts_->updatePrompts.sink([this](const LumoraPrompt& p) { published_.push_back(p); }));
    client_->connect();
    sockets_.latest()->deliver(WebSocketEvent::Connected{});
  }

  // The frames written so far, parsed.
  std::vector<json> frames() {
    loop_.runUntilIdle();
    std::vector<json> out;
    for (const auto& text : sockets_.latest()->written) out.push_back(foundation::parsePlainJsonOrDiscarded(text));
    return out;
  }
  void deliver(const std::string& chunk) { sockets_.latest()->deliver(WebSocketEvent::Text{chunk}); }
  std::size_t recordedNamed(const std::string& name) const {
    std::size_t n = 0;
    for (const auto& e : recorded_) n += e.name == name ? 1 : 0;
    return n;
  }

  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  websocket::ScriptedWebSockets sockets_;
  FeedUserSettings settings_{.available = true, .enableNSFWVoice = true, .currentYear = 2026};
  std::vector<FeedAnalyticsEvent> recorded_;
  std::vector<LumoraPrompt> published_;
  std::unique_ptr<LumoraSpeechRecognizer> client_;
  std::unique_ptr<LumoraFeedPrompts> prompts_;
  std::vector<runtime::Cancellable> subs_;
};

TEST_F(LumoraFeedPromptsTest, ATypedPromptIsSentPublishedAndRemembered) {
  EXPECT_EQ(prompts_->isConnected.value(), State::connected);
  auto prompt = prompts_->sendTextPrompt("a quiet harbour", "req-1");
  ASSERT_EQ(published_.size(), 1u);
  EXPECT_EQ(published_[0], prompt);
  auto sent = frames();
  ASSERT_EQ(sent.size(), 1u);
  const auto& content = sent[0]["item"]["content"][0];
  EXPECT_EQ(content["type"], "input_text");
  EXPECT_EQ(content["text"], "a quiet harbour");
  EXPECT_EQ(content["requestId"], "req-1");
  EXPECT_EQ(content["properties"]["flags"], json::object());
  EXPECT_EQ(content["properties"]["section_count"], 0);
  EXPECT_EQ(content["properties"]["is_initial"], false);
  // No birth year known: mature content stays off.
  EXPECT_EQ(content["properties"]["enable_nsfw"], false);
  EXPECT_EQ(prompts_->requestIDToPrompt().at("req-1"), prompt);
  ASSERT_EQ(recorded_.size(), 2u);  // the connect success, then the prompt
  EXPECT_EQ(recorded_[1], (FeedAnalyticsEvent{"image_feed_text_sent", {{"type", "new_prompt"}, {"request_id", "req-1"}}}));

  prompts_->setCurrentUtterance("spoken");
  prompts_->updateLastPrompt(prompt);
  EXPECT_EQ(published_.size(), 1u);
  EXPECT_FALSE(prompts_->previousPrompt());
  EXPECT_EQ(prompts_->currentUtterance(), "spoken");
}

TEST_F(LumoraFeedPromptsTest, MoreImagesWaitForTheRequestInFlight) {
  auto prompt = LumoraPrompt::makeEmpty();
  prompt.prompt = "hills";
  prompts_->loadMoreImages(prompt);
  EXPECT_TRUE(prompts_->isLoading.value());
  prompts_->loadMoreImages(prompt);
  auto sent = frames();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["item"]["content"][0]["type"], "input_scroll");
  const std::string requestID = sent[0]["item"]["content"][0]["requestId"];

  // The first picture of the request frees the prompt.
  deliver(R"({"type":"image","section_id":0,"job_id":"j","grid_index":0,"order":0,"blob":"AAEC","request_id":")" +
          requestID + R"("})");
  prompts_->loadMoreImages(prompt);
  EXPECT_EQ(frames().size(), 2u);
  prompts_->loadMoreImages(prompt);
  EXPECT_EQ(frames().size(), 2u);
  // So does the time limit.
  loop_.advance(5s);
  EXPECT_FALSE(prompts_->isLoading.value());
  prompts_->loadMoreImages(prompt);
  EXPECT_EQ(frames().size(), 3u);
}

TEST_F(LumoraFeedPromptsTest, AnnouncedPromptsUpdateTheRequestAndTheCurrentPrompt) {
  auto sent = prompts_->sendTextPrompt("draft", "req-1");
  std::vector<LumoraFeedPrompts::TextAndRequest> confirmed;
  subs_.push_back(prompts_->acceptedConfirmation.sink([&](const auto& p) { confirmed.push_back(p); }));

  deliver(R"({"type":"json","section_id":1,"prompt":"final","confirmation":"On it","is_alteration":false,)"
          R"("input_type":"voice","request_id":"req-1"})");
  const auto& stored = prompts_->requestIDToPrompt().at("req-1");
  EXPECT_EQ(stored.localID, sent.localID);
  EXPECT_EQ(stored.prompt, "final");
  EXPECT_EQ(prompts_->lastPrompt(), stored);
  EXPECT_EQ(prompts_->previousPrompt(), sent);
  EXPECT_EQ(confirmed, (std::vector<LumoraFeedPrompts::TextAndRequest>{{"On it", "req-1"}}));
  EXPECT_EQ(recordedNamed("image_feed_prompt_executed"), 1u);

  // Discarded requests are ignored.
  prompts_->discardedPromptRequestIDs().insert("req-2");
  deliver(R"({"type":"json","section_id":2,"prompt":"gone","is_alteration":false,"input_type":"text","request_id":"req-2"})");
  EXPECT_FALSE(prompts_->requestIDToPrompt().contains("req-2"));
  EXPECT_EQ(prompts_->lastPrompt()->prompt, "final");
}

TEST_F(LumoraFeedPromptsTest, ProgressUpdatesTheRowAndRecordsNoPromptText) {
  auto prompt = prompts_->sendTextPrompt("my secret garden", "req-1");
  LumoraImageSection row{.id = 4, .prompt = prompt};
  for (int i = 0; i < 3; ++i) {
    LumoraImage image;
    image.jobId = "j";
    image.gridIndex = i < 2 ? i : -1;
    image.imageURL = "https://assets.zorb.dev/" + std::to_string(i) + ".png";
    row.images.push_back(image);
  }
  prompts_->promptToSections()[prompt][4] = row;
  std::vector<LumoraImageSection> rows;
  subs_.push_back(prompts_->updateImageSections.sink([&](const LumoraImageSection& s) { rows.push_back(s); }));

  deliver(R"({"type":"json","section_id":4,"job_id":"j","percentage_complete":100,"request_id":"req-1"})");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].images[0].progress, 100);
  EXPECT_EQ(rows[0].images[1].progress, 100);
  EXPECT_EQ(rows[0].images[2].progress, 0);  // the placeholder
  EXPECT_EQ(recordedNamed("image_feed_image_generated"), 2u);
  for (const auto& e : recorded_) {
    for (const auto& [key, value] : e.properties) {
      EXPECT_EQ(value.value_or("").find("secret"), std::string::npos) << e.name << " " << key;
    }
  }
  // An unknown section or request is ignored.
  deliver(R"({"type":"json","section_id":9,"job_id":"j","percentage_complete":50,"request_id":"req-1"})");
  deliver(R"({"type":"json","section_id":4,"job_id":"j","percentage_complete":50,"request_id":"nope"})");
  EXPECT_EQ(rows.size(), 1u);
}

TEST_F(LumoraFeedPromptsTest, ConnectionEventsAndErrorsReachTheScreens) {
  std::vector<LumoraToastMessage> toasts;
  subs_.push_back(prompts_->showErrorMessage.sink([&](const LumoraToastMessage& t) { toasts.push_back(t); }));
  prompts_->sendTextPrompt("x", "req-1");
  frames();
  // Its job done: nothing of it is asked again on the next connection.
  deliver(R"({"type":"json","section_id":0,"job_id":"j","percentage_complete":100,"request_id":"req-1"})");
  // The settings update follows a connection once there is a current prompt.
  sockets_.latest()->deliver(WebSocketEvent::Disconnected{"lost", 1006});
  EXPECT_EQ(prompts_->isConnected.value(), State::reconnecting);
  loop_.advance(1s);
  EXPECT_EQ(prompts_->isConnected.value(), State::connecting);
  sockets_.latest()->deliver(WebSocketEvent::Connected{});
  EXPECT_EQ(prompts_->isConnected.value(), State::connected);
  auto sent = frames();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["item"]["content"][0]["type"], "update_session");
  EXPECT_EQ(sent[0]["item"]["content"][0]["properties"]["last_prompt"], "x");

  deliver(R"({"type":"error","err_code":"rate_limit_exceeded","err_msg":"slow down"})");
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].message, "Image limit reached.");

  sockets_.latest()->deliver(WebSocketEvent::Failed{websocket::WebSocketError::upgradeRefused(429, {})});
  ASSERT_EQ(toasts.size(), 2u);
  EXPECT_EQ(toasts[1].message, LumoraErrorToasts::kTooManyRequests);
  EXPECT_EQ(prompts_->isConnected.value(), State::disconnected);
}

// The app's own close (the feed leaving its page) ends the connection as
// the engine sees it, so that the next connect is not taken for a second
// one of an open connection.
TEST_F(LumoraFeedPromptsTest, TheAppsOwnCloseLeavesTheFeedDisconnected) {
  client_->disconnect();
  EXPECT_EQ(prompts_->isConnected.value(), State::disconnected);
  EXPECT_EQ(recordedNamed("image_feed_websocket_connect_disconnected"), 1u);
}

// A prompt that goes out while the connection is closed is held, with its
// request remembered (an answer to it finds its prompt), the connection is
// opened again for it, and it is written once that connection is open,
// after the settings update. A request discarded meanwhile stays unsent;
// the engine's reload drops what is held.
TEST_F(LumoraFeedPromptsTest, APromptSentWhileTheConnectionIsClosedGoesOutOnceItIsOpen) {
  client_->disconnect();
  const std::size_t sockets = sockets_.count();
  const auto kept = prompts_->sendTextPrompt("a lighthouse", "req-1");
  EXPECT_EQ(sockets_.count(), sockets + 1) << "no connection opened for the prompt";
  EXPECT_EQ(prompts_->isConnected.value(), State::connecting);
  // Opening: the next prompt waits for the same connection.
  prompts_->sendTextPrompt("a pier", "req-2");
  EXPECT_EQ(sockets_.count(), sockets + 1);
  prompts_->discardedPromptRequestIDs().insert("req-2");
  EXPECT_EQ(prompts_->heldRequestIDs(), (std::vector<std::string>{"req-1", "req-2"}));
  EXPECT_EQ(prompts_->requestIDToPrompt().at("req-1"), kept);
  EXPECT_TRUE(frames().empty());

  sockets_.latest()->deliver(WebSocketEvent::Connected{});
  auto sent = frames();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0]["item"]["content"][0]["type"], "update_session");
  const auto& content = sent[1]["item"]["content"][0];
  EXPECT_EQ(content["type"], "input_text");
  EXPECT_EQ(content["text"], "a lighthouse");
  EXPECT_EQ(content["requestId"], "req-1");
  EXPECT_TRUE(prompts_->heldRequestIDs().empty());

  client_->disconnect();
  prompts_->sendTextPrompt("a dune", "req-3");
  prompts_->removeAll();
  EXPECT_TRUE(prompts_->heldRequestIDs().empty());
  sockets_.latest()->deliver(WebSocketEvent::Connected{});
  EXPECT_TRUE(frames().empty());  // no current prompt, nothing held
}

// A request whose connection ends before it is answered is forgotten by
// the service: it goes out again, once, on the next connection. One
// answered (its first picture, its job's end, an error of the service)
// does not.
TEST_F(LumoraFeedPromptsTest, ARequestLeftUnansweredByItsConnectionGoesOutAgainOnTheNextOne) {
  prompts_->sendTextPrompt("a lighthouse", "req-1");
  prompts_->sendTextPrompt("a pier", "req-2");
  prompts_->sendTextPrompt("a dune", "req-3");
  prompts_->sendTextPrompt("a reef", "req-4");
  ASSERT_EQ(frames().size(), 4u);
  EXPECT_TRUE(prompts_->heldRequestIDs().empty());
  deliver(R"({"type":"image","section_id":0,"job_id":"j2","grid_index":0,"order":0,"blob":"AAEC","request_id":"req-2"})");
  deliver(R"({"type":"json","section_id":0,"job_id":"j3","percentage_complete":100,"request_id":"req-3"})");
  deliver(R"({"type":"error","err_code":"image_query_rejected","err_msg":"no","request_id":"req-4"})");

  // The person leaves the image page: the connection ends.
  client_->disconnect();
  EXPECT_EQ(prompts_->heldRequestIDs(), std::vector<std::string>{"req-1"});
  client_->connect();
  sockets_.latest()->deliver(WebSocketEvent::Connected{});
  auto sent = frames();
  ASSERT_EQ(sent.size(), 2u);  // the settings update, then the unanswered request
  EXPECT_EQ(sent[1]["item"]["content"][0]["requestId"], "req-1");

  // Unanswered twice: not tried a third time.
  sockets_.latest()->deliver(WebSocketEvent::Disconnected{"lost", 1006});
  EXPECT_TRUE(prompts_->heldRequestIDs().empty());
  loop_.advance(1s);
  sockets_.latest()->deliver(WebSocketEvent::Connected{});
  ASSERT_EQ(frames().size(), 1u);
}

}  // namespace
}  // namespace zorb::imagegen
