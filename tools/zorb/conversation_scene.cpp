#include "tools/zorb/conversation_scene.h"

#include <chrono>
#include <cstdio>

#include "api/backend/streams/response_conversion.h"
#include "api/backend/zorb_backend.h"
#include "app/cards/card_parsers.h"
#include "app/chat/chat_view_model.h"
#include "app/chat/conversations_manager.h"
#include "app/conversation/conversation_view_controller.h"
#include "app/input/composition_manager.h"
#include "app/input/toolbar/toolbar_view_model.h"
#include "app/models/zorb_card.h"
#include "app/root/card_kinds.h"
#include "platform/foundation/json_document.h"
#include "tools/zorb/chat_job.h"
#include "tools/zorb/conversation_scene_transcripts.h"
#include "tools/zorb/scene_rendering.h"
#include "tools/zorb/session_job.h"
#include "tools/devbackend/long_conversation.h"

namespace zorb::tools {

namespace {

// A reply of a few sentences and a quote, long enough to be drawn while it
// streams (the default prompt's reply is one short line).
constexpr const char* kStreamedPrompt = "Quote a guide on foxes and cite your sources.";

// The chat view model's host in the program: warnings and errors go to
// standard error; no analytics, the development setup's gates (answer cards
// on), no remote parameters.
class ConversationSceneHost final : public chat::ChatViewModelHost {
 public:
  void log(std::string_view line, telemetry::LogLevel level) override {
    if (level == telemetry::LogLevel::warning || level == telemetry::LogLevel::error) {
      std::fprintf(stderr, "zorb: %.*s\n", static_cast<int>(line.size()), line.data());
    }
  }
  void logEvent(const std::string&, const foundation::Json&, const telemetry::Trackers&) override {}
  bool checkGate(const std::string& gate) override { return developmentGate(gate); }
  std::optional<foundation::Json> parameter(const std::string&, const std::string&) override { return std::nullopt; }
};

runtime::Task<bool> waitForScene(std::function<bool()> done, std::chrono::milliseconds limit) {
  const auto start = std::chrono::steady_clock::now();
  while (!done()) {
    if (std::chrono::steady_clock::now() - start > limit) co_return false;
    (void)co_await runtime::sleep(std::chrono::milliseconds(20));
  }
  co_return true;
}

// 0 when the picture was written, else 1 after saying why.
int drawn(const Result<void>& written) {
  if (written) return 0;
  std::fprintf(stderr, "zorb: %s\n", written.error().describe().c_str());
  return 1;
}

// A conversation store and chat view model of the signed-in session, as the
// app makes them.
std::shared_ptr<chat::ChatViewModel> makeChat(runtime::MainLoop* loop, const std::shared_ptr<session::ZorbModel>& model,
                                              chat::ChatViewModelHost& host) {
  std::shared_ptr<backend::ZorbBackend> api = model->backend();
  chat::ChatStoreServices services;
  // The app's one card decoder, for streamed cards and stored replies' cards.
  auto now = [loop] { return models::Date::now(loop->clock()); };
  services.parseCard = cards::storeCardParser(cards::sharedZorbCardDecoder(), now);
  services.checkGate = developmentGate;
  backend::ConversionHooks conversion;
  conversion.parseCard = root::backendCardParser(now);
  services.messageFromResponse = [api, conversion](const zorb_api::Response& response, bool fromHistory) {
    return backend::messageFromResponse(response, fromHistory, api->context(), conversion);
  };
  auto store = chat::ConversationsManager::create(*loop, [api] { return api; }, services);
  return chat::ChatViewModel::create(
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
}

runtime::Task<AfterSignIn> drawConversation(runtime::MainLoop* loop, std::shared_ptr<session::ZorbModel> model,
                                            std::shared_ptr<SceneRun> run) {
  const std::string prompt = run->prompt.empty() ? std::string(kStreamedPrompt) : run->prompt;
  ConversationSceneHost host;
  auto chat = makeChat(loop, model, host);
  auto store = chat->conversationsManager;
  auto transcripts = std::make_unique<Transcripts>(*loop, chat, model, *run);
  if (!transcripts->mounted()) {
    std::fprintf(stderr, "zorb: the chat screen did not mount its transcript\n");
    co_return AfterSignIn{1};
  }
  models::Composition composition;
  composition.text = prompt;
  const std::string localID = store->list().selectedConversationLocalID().value();
  runtime::spawnDetached(*loop, chat->sendComposition(composition, false));
  auto generating = [store, localID] {
    return store->tasks().conversationLocalIDToGeneratingTask().value().contains(localID);
  };
  auto streaming = [store] {
    const auto messages = store->list().selectedConversation().messages;
    return !messages.empty() && messages.back().sender == models::Sender::zorb && messages.back().message.size() > 40;
  };
  auto finished = [store, generating] { return !generating() && !store->list().selectedConversation().messages.empty(); };
  int status = 0;
  bool reached = false;
  if (run->wants("conversation-streaming")) reached = co_await waitForScene(streaming, std::chrono::seconds(20));
  if (reached) {
    (void)co_await runtime::sleep(std::chrono::milliseconds(250));  // the throttled change and its layout
    if (generating()) status = drawn(transcripts->draw("streaming"));
  }
  bool done = false;
  if (status == 0) done = co_await waitForScene(finished, std::chrono::seconds(60));
  if (status == 0 && !done) {
    std::fprintf(stderr, "zorb: the reply did not finish\n");
    status = 1;
  }
  if (status == 0) {
    (void)co_await runtime::sleep(std::chrono::milliseconds(400));  // the last change and its layout
    status = drawn(transcripts->draw("finished"));
  }
  if (status == 0) {
    transcripts->scrollToTop();
    status = drawn(transcripts->draw("scrolled-up"));
  }
  transcripts.reset();
  co_return AfterSignIn{status};
}

constexpr int kDefaultLongTurns = 120;

runtime::Task<AfterSignIn> drawLongConversation(runtime::MainLoop* loop, std::shared_ptr<session::ZorbModel> model,
                                                std::shared_ptr<SceneRun> run) {
  ConversationSceneHost host;
  auto chat = makeChat(loop, model, host);
  auto store = chat->conversationsManager;
  // The seeded conversation, found in the account's list as the history
  // lists it.
  co_await store->history().fetchConversations(std::nullopt, 20, false);
  std::optional<std::string> id;
  for (const models::Conversation& c : *store->list().conversations().value()) {
    if (c.title == devbackend::kLongConversationTitle) id = c.conversationID;
  }
  if (!id) {
    std::fprintf(stderr, "zorb: the account has no long conversation\n");
    co_return AfterSignIn{1};
  }
  auto transcripts = std::make_unique<Transcripts>(*loop, chat, model, *run);
  const std::size_t expected = static_cast<std::size_t>(run->longTurns > 0 ? run->longTurns : kDefaultLongTurns) * 2;
  co_await store->openConversationFromList(*id);
  auto opened = [store, expected] { return store->list().selectedConversation().messages.size() >= expected; };
  int status = 0;
  if (!co_await waitForScene(opened, std::chrono::seconds(60))) {
    std::fprintf(stderr, "zorb: the long conversation did not open (%zu of %zu messages)\n",
                 store->list().selectedConversation().messages.size(), expected);
    status = 1;
  }
  if (status == 0) {
    (void)co_await runtime::sleep(std::chrono::milliseconds(400));  // the change and its layout
    transcripts->settle();
    status = drawn(transcripts->draw("long-bottom"));
  }
  if (status == 0 && run->wants("conversation-long-paged")) {
    // Page up until the first turn is loaded: each scroll to the top asks
    // for the page before.
    auto allLoaded = [&transcripts] {
      for (const auto& c : transcripts->controllers()) {
        if (c->topLoadedIndex() > 0) return false;
      }
      return true;
    };
    for (int step = 0; step < 10000 && !allLoaded(); ++step) {
      transcripts->scrollToTop();
      (void)co_await runtime::sleep(std::chrono::milliseconds(20));
      transcripts->settle();
    }
    if (!allLoaded()) {
      std::fprintf(stderr, "zorb: paging did not reach the first turn\n");
      status = 1;
    } else {
      transcripts->scrollToTop();
      status = drawn(transcripts->draw("long-paged"));
    }
  }
  transcripts.reset();
  co_return AfterSignIn{status};
}

}  // namespace

ScreenScene conversationScene() {
  return {"conversation",
          {"conversation-streaming", "conversation-finished", "conversation-scrolled-up"},
          [](runtime::MainLoop& loop, SceneRun run, SceneDone done) {
            auto shared = std::make_shared<SceneRun>(std::move(run));
            SessionJobOptions session;
            session.backend = shared->backend;
            // Slower than the default, so the streaming picture is drawn
            // before the reply ends also on a busy machine.
            session.tokenInterval = std::chrono::milliseconds(60);
            session.afterSignIn = [loop = &loop, shared](std::shared_ptr<session::ZorbModel> model) {
              return drawConversation(loop, std::move(model), shared);
            };
            startSessionJob(loop, *shared->home, std::move(session), [done, shared](int status) {
              if (status == 0) return done(Result<void>());
              done(Error("zorb", "the conversation scene failed (exit status " + std::to_string(status) + ")"));
            });
          }};
}

ScreenScene conversationLongScene() {
  return {"conversation-long",
          {"conversation-long-bottom", "conversation-long-paged"},
          [](runtime::MainLoop& loop, SceneRun run, SceneDone done) {
            auto shared = std::make_shared<SceneRun>(std::move(run));
            SessionJobOptions session;
            session.backend = shared->backend;
            session.longConversationTurns = shared->longTurns > 0 ? shared->longTurns : kDefaultLongTurns;
            session.afterSignIn = [loop = &loop, shared](std::shared_ptr<session::ZorbModel> model) {
              return drawLongConversation(loop, std::move(model), shared);
            };
            startSessionJob(loop, *shared->home, std::move(session), [done, shared](int status) {
              if (status == 0) return done(Result<void>());
              done(Error("zorb", "the long conversation scene failed (exit status " + std::to_string(status) + ")"));
            });
          }};
}

}  // namespace zorb::tools
