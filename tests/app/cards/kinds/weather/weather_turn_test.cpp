// A chat turn against the development backend on loopback whose reply
// carries weather cards: the store decodes each through the shared card
// parser with the weather kind registered, keeps the good ones in stream
// order and drops each malformed one alone.
#include <gtest/gtest.h>

#include <chrono>

#include "api/backend/recording_context.h"
#include "api/backend/zorb_backend.h"
#include "app/cards/card_parsers.h"
#include "app/cards/kinds/weather/weather_card.h"
#include "app/cards/kinds/weather/weather_card_kind.h"
#include "app/chat/conversations_manager.h"
#include "platform/foundation/uuid.h"
#include "platform/runtime/task_handle.h"
#include "tools/devbackend/anon_key.h"
#include "tools/devbackend/anon_user_registry.h"
#include "tools/devbackend/dev_backend.h"
#include "zorb_api/chat.pb.h"
#include "zorb_api/chat_service.zorb.h"

namespace zorb::weather {
namespace {

using namespace std::chrono_literals;
using models::Message;

template <class T>
runtime::Task<void> runAndStop(runtime::Task<T> task, std::optional<T>* out, runtime::MainLoop* loop) {
  out->emplace(co_await std::move(task));
  (void)co_await runtime::sleep(20ms);
  loop->stop();
}

class WeatherTurnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cards::registerCardKind(weatherCardKind());
    server_ = std::make_unique<devbackend::DevBackend>(devbackend::DevBackend::Options{.tokenInterval = 1ms});
    ASSERT_TRUE(server_->start());
    api_ = std::make_shared<backend::ZorbBackend>(
        backend::ZorbBackendConfig{.host = "http://127.0.0.1", .portText = std::to_string(server_->port())},
        context_);
    devbackend::testing::AnonKey key;
    auto id = run(api_->signIn().createAnonUser(key.publicKey()));
    ASSERT_TRUE(id.ok());
    auto challenge = run(api_->signIn().createAnonUserChallenge(id.value()));
    ASSERT_TRUE(challenge.ok());
    api_->setHeaders({{"x-anonuserid", id.value()},
                      {"x-challenge", devbackend::base64Encode(challenge.value())},
                      {"x-signature", devbackend::base64Encode(key.sign(challenge.value()))}});
  }

  template <class T>
  T run(runtime::Task<T> task) {
    std::optional<T> out;
    auto handle = runtime::spawn(loop_, runAndStop<T>(std::move(task), &out, &loop_));
    loop_.run();
    return std::move(*out);
  }

  // The reply of one finished turn with the card gate as given.
  Message turn(const std::string& prompt, bool cardsOn) {
    chat::ChatStoreServices services;
    services.log = [this](std::string_view line, telemetry::LogLevel) { lines_.emplace_back(line); };
    services.checkGate = [cardsOn](const std::string& gate) { return cardsOn && gate == "ios_cards_enabled"; };
    services.parseCard = cards::storeCardParser(cards::sharedZorbCardDecoder(),
                                                [this] { return models::Date::now(loop_.clock()); });
    auto store = chat::ConversationsManager::create(loop_, [api = api_] { return api; }, services);
    return run([&]() -> runtime::Task<Message> {
      auto created = co_await api_->conversations().createConversation("", false);
      EXPECT_TRUE(created.ok());
      store->startNewConversation();
      const std::string localID = store->list().selectedConversationLocalID().value();
      store->setEmptyConversationID(localID, created.value(), false);
      Message user;
      user.localID = foundation::Uuid::random().uuidString();
      user.sender = models::Sender::user;
      user.message = prompt;
      user.createTime = store->context().now();
      Message reply = Message::assistantPlaceholder(user, std::nullopt, std::nullopt, store->context().now());
      store->edits().addTurn(localID, user, reply);
      zorb_api::AddResponseRequest request;
      request.set_conversation_id(created.value());
      request.set_message(prompt);
      auto sequence = api_->replies().appChatClient().addResponse(api_->headersWithRequestID());
      (void)sequence->send(request);
      auto chunks =
          chat::chunkStreamOf(api_->replies().replyChunks(api_->replies().consumeAddResponseStream(sequence, "add_response", "test")));
      chat::ConversationsManager::StreamTurn streamTurn{.conversationLocalID = localID,
                                                        .conversationID = created.value(),
                                                        .userMessageLocalID = user.localID,
                                                        .zorbMessageLocalID = reply.localID};
      store->tasks().startGeneratingTask(
          localID, [store, streamTurn, chunks] { return store->consumeResponseStream(streamTurn, chunks); });
      co_await store->tasks().waitForCancelTask(localID);
      (void)co_await runtime::sleep(600ms);
      co_return *store->list().conversation(localID)->messageTree.find(reply.localID);
    }());
  }

  runtime::MainLoop loop_;
  std::unique_ptr<devbackend::DevBackend> server_;
  std::shared_ptr<backend::testing::RecordingContext> context_ = std::make_shared<backend::testing::RecordingContext>();
  std::shared_ptr<backend::ZorbBackend> api_;
  std::vector<std::string> lines_;
};

TEST_F(WeatherTurnTest, WeatherCardsArriveDecodedAndEachMalformedOneIsDroppedAlone) {
  const Message reply = turn("weathercard weatheredge badcard please", true);
  std::vector<std::string> ids;
  for (const auto& card : reply.zorbCards) {
    ids.push_back(card.id);
    EXPECT_NE(card.payloadAs<WeatherCard>(), nullptr) << card.id;
  }
  EXPECT_EQ(ids, (std::vector<std::string>{"weather-clear-day", "weather-clear-night", "weather-storms",
                                           "weather-blizzard", "weather-snow", "weather-haze",
                                           "weather-unknown-zone", "weather-invalid-coordinate",
                                           "weather-days-out-of-order", "weather-day-boundaries",
                                           "weather-no-days"}));
  const WeatherCard* storms = reply.zorbCards.at(2).payloadAs<WeatherCard>();
  ASSERT_NE(storms, nullptr);
  EXPECT_EQ(storms->timezone, "America/New_York");
  EXPECT_EQ(storms->weatherData.forecastDaily.days.at(0).conditionCode, "Thunderstorms");
  EXPECT_TRUE(reply.zorbCards.back().payloadAs<WeatherCard>()->weatherData.forecastDaily.days.empty());

  int dropped = 0;
  for (const std::string& line : lines_) {
    if (line.starts_with("Failed to create card")) ++dropped;
  }
  EXPECT_EQ(dropped, 4) << "three malformed weather cards and the malformed citation";
  EXPECT_FALSE(reply.message.empty()) << "the text stays";
}

TEST_F(WeatherTurnTest, WithTheCardGateOffTheReplyHasNoCards) {
  const Message reply = turn("weathercard", false);
  EXPECT_TRUE(reply.zorbCards.empty());
  EXPECT_FALSE(reply.message.empty());
}

}  // namespace
}  // namespace zorb::weather
