#include "tools/zorb/main_scene.h"

#include <chrono>
#include <cstdio>

#include "api/backend/streams/response_conversion.h"
#include "api/backend/zorb_backend.h"
#include "app/chat/chat_view_model.h"
#include "app/chat/conversations_manager.h"
#include "app/input/composition_manager.h"
#include "app/input/toolbar/toolbar_view_model.h"
#include "app/models/zorb_card.h"
#include "app/shell/managers/user_manager.h"
#include "app/shell/managers/user_settings.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/json_document.h"
#include "platform/foundation/json_text.h"
#include "platform/foundation/user_defaults.h"
#include "tools/devbackend/toolbar_flag_values.h"
#include "app/root/toolbar_services.h"
#include "tools/zorb/chat_job.h"
#include "tools/zorb/main_scene_screens.h"
#include "tools/zorb/scene_rendering.h"
#include "tools/zorb/session_job.h"

namespace zorb::tools {

bool chatGate(const std::string& gate) {
  return gate == "brave_autocomplete_enabled" || gate == "ios_voice_text_to_speech_enabled";
}

runtime::Task<bool> waitForMainScene(std::function<bool()> done, std::chrono::milliseconds limit) {
  const auto start = std::chrono::steady_clock::now();
  while (!done()) {
    if (std::chrono::steady_clock::now() - start > limit) co_return false;
    (void)co_await runtime::sleep(std::chrono::milliseconds(20));
  }
  co_return true;
}

namespace {

// The chat view model's host here: warnings and errors to standard error,
// no analytics, the chat's gates.
class MainSceneHost final : public chat::ChatViewModelHost {
 public:
  void log(std::string_view line, telemetry::LogLevel level) override {
    if (level == telemetry::LogLevel::warning || level == telemetry::LogLevel::error) {
      std::fprintf(stderr, "zorb: %.*s\n", static_cast<int>(line.size()), line.data());
    }
  }
  void logEvent(const std::string&, const foundation::Json&, const telemetry::Trackers&) override {}
  bool checkGate(const std::string& gate) override { return chatGate(gate); }
  std::optional<foundation::Json> parameter(const std::string&, const std::string&) override { return std::nullopt; }
};

runtime::Task<AfterSignIn> drawMain(runtime::MainLoop* loop, std::shared_ptr<session::ZorbModel> model,
                                    std::shared_ptr<SceneRun> run) {
  const std::string prompt = run->prompt.empty() ? std::string(kDefaultPrompt) : run->prompt;
  std::shared_ptr<backend::ZorbBackend> api = model->backend();
  chat::ChatStoreServices services;
  services.parseCard = [loop](const std::string& json) { return models::parseZorbCard(json, models::Date::now(loop->clock())); };
  services.messageFromResponse = [api](const zorb_api::Response& response, bool fromHistory) {
    return backend::messageFromResponse(response, fromHistory, api->context(), backend::ConversionHooks{});
  };
  auto store = chat::ConversationsManager::create(*loop, [api] { return api; }, services);
  MainSceneHost host;
  auto composer = input::CompositionManager::create({.clock = loop->clock(), .assets = nullptr});
  // The toolbar's services as the app makes them: replies read aloud on the
  // virtual loudspeaker, typeaheads from the backend's suggestions.
  std::weak_ptr<session::ZorbModel> weakModel = model;
  auto currentBackend = [weakModel]() -> std::shared_ptr<backend::ZorbBackendProtocol> {
    auto m = weakModel.lock();
    return m ? m->backend() : nullptr;
  };
  root::AppReadAloudParts readAloudParts{.loop = loop, .backend = currentBackend};
  readAloudParts.devices.outputSampleRate = 24000;
  auto readAloud = std::make_shared<root::AppReadAloud>(std::move(readAloudParts));
  auto typeaheadsConfig = std::make_shared<const foundation::Json>(
      foundation::orderedJson(devbackend::toolbarFlagValues("zorb")["dynamic_configs"]["ios_typeaheads_config"]));
  auto toolbarModel = std::make_shared<input::ToolbarViewModel>(
      readAloud, root::makeAppTypeaheadsManager({.config = std::move(typeaheadsConfig), .backend = currentBackend}));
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
       .compositionManager = composer,
       .toolbarViewModel = toolbarModel});
  auto defaults = foundation::UserDefaults::open(run->home->temporary() / "main-scene" / "settings.json");
  if (!defaults) {
    std::fprintf(stderr, "zorb: %s\n", defaults.error().describe().c_str());
    co_return AfterSignIn{1};
  }
  shell::UserManagerDependencies u;
  u.loop = loop;
  u.store = defaults->get();
  auto users = shell::UserManager::create(std::move(u));
  users->set(shell::settings::appOpenCount, 6);
  users->set(shell::settings::hasTappedOnLumoraTab, false);
  users->set(shell::settings::hasTappedOnCompanionsTab, false);

  // The screens follow the store from before the turn, as in the app.
  auto screens = std::make_unique<Screens>(*loop, *run, chat, composer, toolbarModel, store, users, model);
  models::Composition composition;
  composition.text = prompt;
  const std::string localID = store->list().selectedConversationLocalID().value();
  runtime::spawnDetached(*loop, chat->sendComposition(composition, false));
  auto finished = [store, localID] {
    return !store->tasks().conversationLocalIDToGeneratingTask().value().contains(localID) &&
           !store->list().selectedConversation().messages.empty();
  };
  if (!co_await waitForMainScene(finished, std::chrono::seconds(60))) {
    std::fprintf(stderr, "zorb: the reply did not finish\n");
    co_return AfterSignIn{1};
  }
  const int status = co_await drawMainStates(*screens, *run, composer, readAloud);
  screens.reset();
  co_return AfterSignIn{status};
}

}  // namespace

ScreenScene mainScene() {
  return {"main",
          {"main-typeaheads", "main-read-aloud", "main-panel", "main-panel-voice", "main-swipe", "main-glass", "main-glass-swipe", "main-sidebar",
           "main-companions-grid", "main-companion-chat", "main-companion-call",
           "main-fullscreen", "main-anonymous", "main-anonymous-temporary"},
          [](runtime::MainLoop& loop, SceneRun run, SceneDone done) {
            auto shared = std::make_shared<SceneRun>(std::move(run));
            SessionJobOptions session;
            session.backend = shared->backend;
            session.afterSignIn = [loop = &loop, shared](std::shared_ptr<session::ZorbModel> model) {
              return drawMain(loop, std::move(model), shared);
            };
            startSessionJob(loop, *shared->home, std::move(session), [done, shared](int status) {
              if (status == 0) return done(Result<void>());
              done(Error("zorb", "the main screen scene failed (exit status " + std::to_string(status) + ")"));
            });
          }};
}

}  // namespace zorb::tools
