#include "tools/zorb/messages_scene.h"

#include <chrono>
#include <cstdio>

#include "api/backend/streams/response_conversion.h"
#include "api/backend/zorb_backend.h"
#include "app/chat/chat_view_model.h"
#include "app/chat/conversations_manager.h"
#include "app/conversation/message/message_services.h"
#include "app/conversation/message/message_view.h"
#include "app/conversation/message/zorb_message_view_model.h"
#include "app/conversation/response/reply_services.h"
#include "app/conversation/response/zorb_message_view.h"
#include "app/input/composition_manager.h"
#include "app/input/toolbar/toolbar_view_model.h"
#include "app/models/zorb_card.h"
#include "app/ui/zorb_scroll_view_model.h"
#include "platform/foundation/json_document.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "platform/ui/views/system_recorder.h"
#include "tools/zorb/chat_job.h"
#include "tools/zorb/scene_rendering.h"
#include "tools/zorb/session_job.h"

namespace zorb::tools {

namespace {

using namespace ui::nodes;

// Warnings and errors to standard error; no analytics, every gate off.
class MessagesSceneHost final : public chat::ChatViewModelHost {
 public:
  void log(std::string_view line, telemetry::LogLevel level) override {
    if (level == telemetry::LogLevel::warning || level == telemetry::LogLevel::error) {
      std::fprintf(stderr, "zorb: %.*s\n", static_cast<int>(line.size()), line.data());
    }
  }
  void logEvent(const std::string&, const foundation::Json&, const telemetry::Trackers&) override {}
  bool checkGate(const std::string&) override { return false; }
  std::optional<foundation::Json> parameter(const std::string&, const std::string&) override { return std::nullopt; }
};

runtime::Task<bool> waitForMessages(std::function<bool()> done, std::chrono::milliseconds limit) {
  const auto start = std::chrono::steady_clock::now();
  while (!done()) {
    if (std::chrono::steady_clock::now() - start > limit) co_return false;
    (void)co_await runtime::sleep(std::chrono::milliseconds(20));
  }
  co_return true;
}

// The reply view as the transcript's rows draw it: it reads the row's
// message model from the environment.
ui::Node replyRow(std::shared_ptr<conversation::reply::ReplyServices> services, const models::Conversation& c,
                  const std::string& id) {
  return conversation::reply::ZorbMessageView(c, id).environmentObject(services);
}

// One declarative transcript per look, rebuilt from the selected
// conversation's shown messages at each drawing; rows keep their identity.
class MessageTranscripts {
 public:
  MessageTranscripts(const std::shared_ptr<chat::ChatViewModel>& chat, const SceneRun& run) : chat_(chat), run_(run) {
    services_->chat = chat;
    services_->mainScreen = std::make_shared<conversation::message::MainScreenModel>();
    auto replyServices = std::make_shared<conversation::reply::ReplyServices>();
    replyServices->chat = chat;
    services_->replyView = [replyServices](const models::Conversation& c, const std::string& id) {
      return replyRow(replyServices, c, id);
    };
    for (const ScreenLook& look : run.looks) apps_.push_back(std::make_unique<ui::TestApp>(testAppOptions(look, *run.fonts)));
  }

  void mount() {
    const models::Conversation c = chat_->conversationsManager->list().selectedConversation();
    std::vector<ui::Node> rows;
    for (const auto& m : c.messages) rows.push_back(rows_.row({c, m, 0.1}));
    for (auto& app : apps_) {
      app->setRoot(ScrollView(VStack({.spacing = 0}, rows))
                       .coordinateSpace(chat_->zorbScrollViewModel->options.contentCoordinateSpaceIdentifier)
                       .background(ui::Color::system(ui::SystemColor::systemBackground))
                       .environmentObject(services_));
      app->advance(1);
    }
  }
  Result<void> draw(const std::string& state) {
    for (std::size_t i = 0; i < apps_.size(); ++i) {
      apps_[i]->advance(1);
      if (auto written = run_.draw("messages-" + state, i, apps_[i]->window()); !written) return written;
    }
    return {};
  }
  void tapBack() {
    for (auto& app : apps_) {
      if (auto* back = app->find(ui::byId("MessageSiblingSwitcher.back"))) app->tap(*back);
      break;  // one switch for the store; every look follows it
    }
  }
  void openSelect() {
    for (auto& app : apps_) {
      auto* bubble = app->find(ui::byId("userMessage.bubble"));
      if (!bubble) continue;
      app->longPress(*bubble);
      app->window().system().chooseMenuAction("Select");
      app->advance(1);
    }
  }

 private:
  std::shared_ptr<chat::ChatViewModel> chat_;
  const SceneRun& run_;
  std::shared_ptr<conversation::message::MessageServices> services_ =
      std::make_shared<conversation::message::MessageServices>();
  conversation::message::MessageRows rows_;
  std::vector<std::unique_ptr<ui::TestApp>> apps_;
};

int messagesDrawn(const Result<void>& written) {
  if (written) return 0;
  std::fprintf(stderr, "zorb: %s\n", written.error().describe().c_str());
  return 1;
}

runtime::Task<AfterSignIn> drawMessages(runtime::MainLoop* loop, std::shared_ptr<session::ZorbModel> model,
                                        std::shared_ptr<SceneRun> run) {
  const std::string prompt = run->prompt.empty() ? std::string(kDefaultPrompt) : run->prompt;
  std::shared_ptr<backend::ZorbBackend> api = model->backend();
  chat::ChatStoreServices services;
  services.parseCard = [loop](const std::string& json) {
    return models::parseZorbCard(json, models::Date::now(loop->clock()));
  };
  services.messageFromResponse = [api](const zorb_api::Response& response, bool fromHistory) {
    return backend::messageFromResponse(response, fromHistory, api->context(), backend::ConversionHooks{});
  };
  auto store = chat::ConversationsManager::create(*loop, [api] { return api; }, services);
  MessagesSceneHost host;
  auto chat = chat::ChatViewModel::create(
      {.loop = *loop,
       .host = host,
       .sidebarsManager = std::make_shared<chat::SidebarsManager>(),
       .conversationsManager = store,
       .userManager = std::make_shared<chat::UserManager>(),
       .imageGenerationManager = std::make_shared<chat::ImageGenerationManager>(),
       .appViewModel = std::make_shared<chat::AppViewModel>(),
       .session = model,
       .rendering = sceneMarkdown(*loop)->renderer,
       .compositionManager = input::CompositionManager::create({.clock = loop->clock(), .assets = nullptr}),
       .toolbarViewModel = std::make_shared<input::ToolbarViewModel>(nullptr, nullptr)});
  const std::string localID = store->list().selectedConversationLocalID().value();
  auto idle = [store, localID] {
    return !store->tasks().conversationLocalIDToGeneratingTask().value().contains(localID) &&
           !store->list().selectedConversation().messages.empty();
  };
  models::Composition composition;
  composition.text = prompt;
  runtime::spawnDetached(*loop, chat->sendComposition(composition, false));
  int status = co_await waitForMessages(idle, std::chrono::seconds(60)) ? 0 : 1;
  std::string first;
  if (status == 0) {
    first = store->list().selectedConversation().messages.front().localID;
    models::Composition edit;
    edit.text = prompt + " Answer in one sentence.";
    runtime::spawnDetached(*loop, chat->editMessage(edit, first));
    auto edited = [store, first, idle] {
      const auto messages = store->list().selectedConversation().messages;
      return idle() && !messages.empty() && messages.front().localID != first;
    };
    status = co_await waitForMessages(edited, std::chrono::seconds(60)) ? 0 : 1;
  }
  if (status != 0) std::fprintf(stderr, "zorb: the turn or its edit did not finish\n");
  auto transcripts = std::make_unique<MessageTranscripts>(chat, *run);
  if (status == 0) {
    transcripts->mount();
    status = messagesDrawn(transcripts->draw("edited"));
  }
  if (status == 0 && run->wants("messages-first-version")) {
    transcripts->tapBack();
    auto switched = [store, first] { return store->list().selectedConversation().messages.front().localID == first; };
    status = co_await waitForMessages(switched, std::chrono::seconds(5)) ? 0 : 1;
    (void)co_await runtime::sleep(std::chrono::milliseconds(300));
    if (status == 0) {
      transcripts->mount();
      status = messagesDrawn(transcripts->draw("first-version"));
    }
  }
  if (status == 0 && run->wants("messages-select")) {
    transcripts->openSelect();
    status = messagesDrawn(transcripts->draw("select"));
  }
  transcripts.reset();
  co_return AfterSignIn{status};
}

}  // namespace

ScreenScene messagesScene() {
  return {"messages",
          {"messages-edited", "messages-first-version", "messages-select"},
          [](runtime::MainLoop& loop, SceneRun run, SceneDone done) {
            auto shared = std::make_shared<SceneRun>(std::move(run));
            SessionJobOptions session;
            session.backend = shared->backend;
            session.afterSignIn = [loop = &loop, shared](std::shared_ptr<session::ZorbModel> model) {
              return drawMessages(loop, std::move(model), shared);
            };
            startSessionJob(loop, *shared->home, std::move(session), [done, shared](int status) {
              if (status == 0) return done(Result<void>());
              done(Error("zorb", "the messages scene failed (exit status " + std::to_string(status) + ")"));
            });
          }};
}

}  // namespace zorb::tools
