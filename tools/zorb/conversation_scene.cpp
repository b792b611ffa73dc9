#include "tools/zorb/conversation_scene.h"

#include <chrono>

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
#include "app/root/zorb_app.h"
#include "platform/ui/views/window.h"
#include "tools/devbackend/long_conversation.h"
#include "tools/zorb/app_person.h"
#include "tools/zorb/app_scene.h"
#include "tools/zorb/conversation_scene_transcripts.h"
#include "tools/zorb/scene_rendering.h"
#include "tools/zorb/session_job.h"

namespace zorb::tools {

namespace {

using namespace std::chrono_literals;

// A reply of a few sentences and a quote, long enough to be drawn while it
// streams (the default prompt's reply is one short line).
constexpr const char* kStreamedPrompt = "Quote a guide on foxes and cite your sources.";
constexpr int kDefaultLongTurns = 120;

// The person's finger pulls the transcript down by `distance` points, as
// scrolling back up does.
void pullDown(AppRun& run, double distance) {
  const ui::Rect bounds = run.app->window().bounds();
  run.hands->drag(ui::Point{bounds.midX(), bounds.height() * 0.3}, ui::Point{0, distance}, 0.2);
  run.settle(1);
}

runtime::Task<Result<void>> drawConversation(AppRun& run, const SceneRun& scene) {
  const std::string prompt = scene.prompt.empty() ? std::string(kStreamedPrompt) : scene.prompt;
  chat::ConversationsManager& store = *run.app->conversations();
  auto generating = [&] {
    const auto localID = store.list().selectedConversationLocalID().value();
    return store.tasks().conversationLocalIDToGeneratingTask().value().contains(localID);
  };
  if (auto sent = co_await sendAsAPersonWould(run, prompt); !sent) co_return sent.error();
  auto streaming = [&] {
    answerAppPrompts(run);
    const auto& messages = store.list().selectedConversation().messages;
    return !messages.empty() && messages.back().sender == models::Sender::zorb && messages.back().message.size() > 40;
  };
  if (scene.wants("conversation-streaming") && co_await run.waitUntil(streaming, 20s) && generating()) {
    if (auto written = co_await drawLooks(run, scene, "conversation-streaming"); !written) co_return written;
  }
  auto finished = [&] {
    answerAppPrompts(run);
    return !generating() && store.list().selectedConversation().messages.size() >= 2;
  };
  if (!co_await run.waitUntil(finished, 60s)) co_return Error("zorb", "the reply did not finish");
  if (auto written = co_await drawLooks(run, scene, "conversation-finished"); !written) co_return written;
  if (scene.wants("conversation-scrolled-up")) {
    pullDown(run, 2000);
    if (auto written = co_await drawLooks(run, scene, "conversation-scrolled-up"); !written) co_return written;
  }
  co_return Result<void>();
}

// The long conversation still runs on a store and chat of its own: an
// anonymous account, which the app starts as, has no conversation list to
// open it from.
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
            // Slower than the default, so the streaming picture is drawn
            // before the reply ends also on a busy machine.
            runAppScene(loop, std::move(run), std::move(done), "conversation", {.tokenInterval = 60ms}, drawConversation);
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
