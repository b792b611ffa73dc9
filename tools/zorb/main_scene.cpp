#include "tools/zorb/main_scene.h"

#include <chrono>
#include <cstdio>

#include "api/backend/streams/response_conversion.h"
#include "api/backend/zorb_backend.h"
#include "app/chat/chat_view_model.h"
#include "app/chat/conversations_manager.h"
#include "app/conversation/conversation_view_controller.h"
#include "app/input/composition_manager.h"
#include "app/input/toolbar/toolbar_view_model.h"
#include "app/models/zorb_card.h"
#include "app/shell/main/main_view_controller.h"
#include "app/shell/main/main_sidebar.h"
#include "app/shell/managers/text_size_override.h"
#include "app/shell/managers/user_settings.h"
#include "app/shell/navigation/navigation_bar_supplementary_window.h"
#include "app/shell/navigation/navigation_bar_view_controller.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/json_document.h"
#include "platform/foundation/json_text.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/declarative/system_version.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "tools/devbackend/toolbar_flag_values.h"
#include "tools/zorb/app_toolbar_services.h"
#include "tools/zorb/chat_job.h"
#include "tools/zorb/chat_screen_assembly.h"
#include "tools/zorb/session_job.h"

namespace zorb::tools {

namespace {

using appui::SidebarLayout;

// The chat's gates here: typeaheads (asked for every message) and the
// replies' speech button; every other gate is off.
bool chatGate(const std::string& gate) {
  return gate == "brave_autocomplete_enabled" || gate == "ios_voice_text_to_speech_enabled";
}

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

runtime::Task<bool> waitForMainScene(std::function<bool()> done, std::chrono::milliseconds limit) {
  const auto start = std::chrono::steady_clock::now();
  while (!done()) {
    if (std::chrono::steady_clock::now() - start > limit) co_return false;
    (void)co_await runtime::sleep(std::chrono::milliseconds(20));
  }
  co_return true;
}

// One main screen in one look, kept on screen for the whole run.
struct Screen {
  std::unique_ptr<ui::TestApp> app;
  std::shared_ptr<shell::MainViewModel> model;
  std::shared_ptr<shell::MainViewController> controller;
  std::shared_ptr<shell::navigation::NavigationBarViewController> bar;
  std::shared_ptr<shell::navigation::NavigationBarSupplementaryWindow> panel;
  std::weak_ptr<conversation::ConversationViewController> transcript;
  runtime::Cancellable barHeight;
};

// The panel's gates: the customisation entry, the speed menu and the
// autoplay switch shown, models from the backend's list.
bool panelGate(const std::string& name) {
  return name == "ios_use_backend_models" || name == "customize_zorb_enabled" ||
         name == "allow_voice_speed_selection" || name == "voice_mode_autoplay_suggestions_enabled";
}

constexpr const char* kPanelVoices = R"({"voices": [
    {"id": "juniper", "name": "Juniper", "description": "Open and upbeat"},
    {"id": "breeze", "name": "Breeze", "description": "Calm and clear"},
    {"id": "ember", "name": "Ember", "description": "Warm and confident"}], "personalities": []})";

class Screens {
 public:
  Screens(runtime::MainLoop& loop, const SceneRun& run, std::shared_ptr<chat::ChatViewModel> chat,
          std::shared_ptr<input::CompositionManager> composer, std::shared_ptr<input::ToolbarViewModel> toolbarModel,
          std::shared_ptr<chat::ConversationsManager> store, std::shared_ptr<shell::UserManager> users,
          std::shared_ptr<session::ZorbModel> session)
      : loop_(loop),
        run_(run),
        chat_(std::move(chat)),
        composer_(std::move(composer)),
        toolbarModel_(std::move(toolbarModel)),
        store_(store) {
    for (const ScreenLook& look : run.looks) {
      auto screen = std::make_unique<Screen>();
      screen->app = std::make_unique<ui::TestApp>(testAppOptions(look, *run.fonts));
      shell::MainViewModelDependencies d;
      d.loop = &loop;
      d.userManager = users;
      d.conversationsManager = store;
      d.isTemporaryChat = [chat = chat_] { return chat->chatConversationManager.isTemporaryChat.value(); };
      screen->model = shell::MainViewModel::create(std::move(d));
      shell::MainViewControllerDependencies c;
      c.mainViewModel = screen->model;
      c.isSignedIn = [this] { return signedIn_; };
      auto* raw = screen.get();
      c.makeContent = [this, raw, &loop, session, model = screen->model](const std::shared_ptr<shell::MainViewModel>&) {
        ChatScreenParts p;
        p.loop = &loop;
        p.chat = chat_;
        p.composer = composer_;
        p.toolbar = toolbarModel_;
        p.users = chat_->userManager;
        p.session = session;
        p.main = conversationMain_;
        p.sizes = toolbar_;
        p.checkGate = chatGate;
        p.textSize = shell::textSizeOverride(model->userManager());
        std::weak_ptr<shell::MainViewModel> weakModel = model;
        p.sidebarLayout = [weakModel] {
          auto m = weakModel.lock();
          return m ? m->sidebarsManager->isSidebarShown.value() : SidebarLayout::none;
        };
        p.transcriptMade = [raw](const std::shared_ptr<conversation::ConversationViewController>& transcript) {
          raw->transcript = transcript;
        };
        // The toolbar's panel window stays out of the pictures.
        p.addWindow = [](std::shared_ptr<ui::Window>, double) {};
        return makeChatScreenContent(std::move(p));
      };
      c.makeNavigationBar = [this, raw](const std::shared_ptr<shell::MainViewModel>& model) {
        shell::navigation::NavigationBarDependencies b;
        b.mainViewModel = model;
        b.navigationBarViewModel = std::shared_ptr<chat::NavigationBarViewModel>(chat_, &chat_->navigationBarViewModel);
        b.credentials = &credentials_;
        b.isTemporaryChat = &chat_->chatConversationManager.isTemporaryChat;
        b.checkGate = [this](const std::string& gate) { return glass_ && gate == "ios_26_glass_navigation_bar_enabled"; };
        raw->bar = shell::navigation::NavigationBarViewController::create(std::move(b));
        return raw->bar;
      };
      c.makeSidebar = [this](const std::shared_ptr<shell::MainViewModel>& model) {
        shell::MainSidebarDependencies s;
        s.credentials = &credentials_;
        s.textSize = shell::textSizeOverride(model->userManager());
        return shell::makeMainSidebar(model, std::move(s));
      };
      c.makeSupplementaryWindow = [this, raw, users, store](ui::Window& window) {
        shell::navigation::SupplementaryWindowDependencies p;
        p.panel.navigationBar = std::shared_ptr<chat::NavigationBarViewModel>(chat_, &chat_->navigationBarViewModel);
        p.panel.userManager = users;
        p.panel.mainViewModel = raw->model;
        p.panel.checkGate = panelGate;
        p.panel.dynamicConfig = [](const std::string& name) {
          return name == "voice_mode_config" ? foundation::parseJsonOrDiscarded(kPanelVoices)
                                             : foundation::Json::object();
        };
        p.panel.credentials = [this] { return credentials_.value(); };
        p.selectedConversationID = [store] { return store->list().selectedConversation().conversationID; };
        p.textSize = shell::textSizeOverride(users);
        p.shortVersion = "1.0";
        p.build = "1";
        raw->panel = shell::navigation::NavigationBarSupplementaryWindow::createBeside(window, std::move(p));
      };
      screen->controller = std::make_shared<shell::MainViewController>(std::move(c));
      screen->app->setRoot(screen->controller);
      screen->barHeight = chat_->navigationBarViewModel.navigationBarTotalContentWithSafeAreaSize.sink(
          [raw](const std::optional<ui::Size>& size) {
            if (auto t = raw->transcript.lock(); t && size) t->setNavigationBarHeight(size->height);
          });
      screen->app->advance(0.1);
      screens_.push_back(std::move(screen));
    }
    // Drawn as a signed-in account whatever the development sign-in gave.
    (void)session;
    credentials_.send(session::Credentials::authed({}));
  }
  ~Screens() { screens_.clear(); }

  void each(const std::function<void(Screen&)>& change) {
    for (auto& s : screens_) change(*s);
  }
  void closePanel() {
    chat_->navigationBarViewModel.isPresentingSupplementary.send(false);
    each([](Screen& s) { s.app->advance(0.6); });
  }
  // The glass tabs of system 26 (with their gate), or the classic segments.
  void setGlass(bool glass) {
    glass_ = glass;
    each([glass](Screen& s) {
      if (s.bar) s.bar->setSystemVersion(glass ? std::optional(ui::SystemVersion{26, 0}) : std::nullopt);
    });
  }
  // Taps the speech button of the last reply on the first screen, as a
  // person would; false when it is not there to tap.
  bool tapLastReplysSpeechButton() {
    if (screens_.empty()) return false;
    ui::TestApp& app = *screens_.front()->app;
    app.advance(0.1);
    const auto buttons = app.findAll(ui::byAccessibilityLabel("Speech"));
    for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
      if (app.isVisible(**it)) return app.tap(**it);
    }
    return false;
  }
  void selectCompanion(std::optional<std::string> id) { store_->list().selectCompanion(std::move(id)); }
  void setAnonymous(bool temporary) {
    signedIn_ = false;
    credentials_.send(session::Credentials::authless({}));
    each([](Screen& s) { s.controller->reloadSession(true); });
    chat_->chatConversationManager.isTemporaryChat.send(temporary);
  }

  runtime::Task<Result<void>> draw(std::string state) {
    // The sidebar refreshes its first page on opening and takes the store's
    // list once a second.
    if (state == "main-sidebar") (void)co_await runtime::sleep(std::chrono::milliseconds(1500));
    // Two turns: the geometry the bar reports, then the bar drawn with it.
    for (int turn = 0; turn < 3; ++turn) {
      each([](Screen& s) { s.app->advance(0.4); });
      (void)co_await runtime::sleep(std::chrono::milliseconds(30));
    }
    for (std::size_t i = 0; i < screens_.size(); ++i) {
      Screen& screen = *screens_[i];
      screen.app->advance(0.1);
      // The panel's window covers the main one: its content is drawn over
      // the main window for the picture and handed back after.
      std::shared_ptr<ui::View> panel;
      if (screen.panel && !screen.panel->isHidden()) {
        screen.panel->layoutIfNeeded();
        panel = screen.panel->rootViewController()->viewShared();
        screen.app->window().addSubview(panel);
        panel->setFrame(screen.app->window().bounds());
        screen.app->window().layoutIfNeeded();
      }
      auto written = run_.draw(state, i, screen.app->window());
      if (panel) {
        screen.panel->addSubview(panel);
        panel->setFrame(screen.panel->bounds());
      }
      if (!written) co_return written;
    }
    co_return Result<void>();
  }

 private:
  runtime::MainLoop& loop_;
  const SceneRun& run_;
  std::shared_ptr<chat::ChatViewModel> chat_;
  std::shared_ptr<input::CompositionManager> composer_;
  std::shared_ptr<input::ToolbarViewModel> toolbarModel_;
  std::shared_ptr<conversation::MainViewModel> conversationMain_ = std::make_shared<conversation::MainViewModel>();
  std::shared_ptr<conversation::ToolbarSizes> toolbar_ = std::make_shared<conversation::ToolbarSizes>();
  runtime::CurrentValueSubject<std::optional<session::Credentials>> credentials_{std::nullopt};
  bool signedIn_ = true;
  bool glass_ = false;
  std::shared_ptr<chat::ConversationsManager> store_;
  std::vector<std::unique_ptr<Screen>> screens_;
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
  AppReadAloudParts readAloudParts{.loop = loop, .backend = currentBackend};
  readAloudParts.devices.outputSampleRate = 24000;
  auto readAloud = std::make_shared<AppReadAloud>(std::move(readAloudParts));
  auto typeaheadsConfig = std::make_shared<const foundation::Json>(
      foundation::orderedJson(devbackend::toolbarFlagValues("zorb")["dynamic_configs"]["ios_typeaheads_config"]));
  auto toolbarModel = std::make_shared<input::ToolbarViewModel>(
      readAloud, makeAppTypeaheadsManager({.config = std::move(typeaheadsConfig), .backend = currentBackend}));
  auto chat = chat::ChatViewModel::create(
      {.loop = *loop,
       .host = host,
       .sidebarsManager = std::make_shared<chat::SidebarsManager>(),
       .conversationsManager = store,
       .userManager = std::make_shared<chat::UserManager>(),
       .imageGenerationManager = std::make_shared<chat::ImageGenerationManager>(),
       .appViewModel = std::make_shared<chat::AppViewModel>(),
       .session = model,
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
  struct Step {
    const char* state;
    std::function<void(Screens&)> show;
    // What the picture waits for (ten seconds at most); none: nothing.
    std::function<bool()> ready = {};
  };
  // Typing with the composer's keyboard up brings the backend's suggestions;
  // a tap on the reply's speech button opens the read-aloud bar over the
  // input bar and plays the reply.
  auto& field = composer->resizableTextFieldModel();
  auto type = [&field](const std::string& text) {
    field.updateText.send(text);
    field.currentText.send(text);
  };
  auto typed = [composer] {
    auto t = composer->typeaheads().value();
    return t && !t->typeaheads.empty();
  };
  auto readAloudPlaying = [readAloud] {
    auto player = readAloud->currentPlayer.value();
    return player && player->isOpen.value() && player->isPlaying.value();
  };
  auto page = [](SidebarLayout layout) {
    return [layout](Screens& s) {
      s.each([layout](Screen& screen) { screen.model->sidebarsManager->triggerDetentShownWithoutAnimation.send(layout); });
    };
  };
  const std::vector<Step> steps = {
      {"main-chat", [](Screens&) {}},
      {"main-typeaheads",
       [&field, type](Screens&) {
         field.didBeginEditing.send("");
         type("weather in lis");
       },
       typed},
      {"main-read-aloud",
       [&field, type, composer](Screens&) {
         type("");
         composer->setTypeaheads(std::nullopt);
         field.didEndEditing.send("");
       },
       // The speech button is tapped once the reply's row shows it.
       [&screens, tapped = std::make_shared<bool>(false), readAloudPlaying] {
         if (!*tapped) *tapped = screens->tapLastReplysSpeechButton();
         return *tapped && readAloudPlaying();
       }},
      {"main-panel", [readAloud](Screens& s) {
         readAloud->close(); s.each([](Screen& screen) { if (screen.panel) screen.panel->presentSettled(); }); }},
      {"main-panel-voice",
       [](Screens& s) {
         s.each([](Screen& screen) {
           screen.model->isVoicePresented.send(true);
           if (screen.panel) screen.panel->presentSettled();
         });
       }},
      {"main-swipe",
       [](Screens& s) {
         s.each([](Screen& screen) {
           screen.model->isVoicePresented.send(false);
         });
         s.closePanel();
         s.each([](Screen& screen) {
           auto& pager = *screen.controller->horizontalPager();
           pager.scrollView().setContentOffset({screen.model->sidebarsManager->sidebarWidth / 2, 0});
         });
       }},
      {"main-glass",
       [](Screens& s) {
         s.each([](Screen& screen) {
           screen.controller->horizontalPager()->scrollView().setContentOffset({screen.model->sidebarsManager->sidebarWidth, 0});
         });
         s.setGlass(true);
       }},
      {"main-glass-swipe",
       [](Screens& s) {
         s.each([](Screen& screen) {
           auto& pager = *screen.controller->horizontalPager();
           const double width = screen.app->window().bounds().width();
           pager.scrollView().setContentOffset({screen.model->sidebarsManager->sidebarWidth + width / 2, 0});
         });
       }},
      {"main-sidebar",
       [page](Screens& s) {
         s.setGlass(false);
         page(SidebarLayout::left)(s);
       }},
      {"main-lumora", page(SidebarLayout::lumora)},
      {"main-companions", page(SidebarLayout::companions)},
      {"main-companions-grid", [](Screens& s) { s.each([](Screen& screen) { screen.model->isCharactersGridPresented.send(true); }); }},
      {"main-companion-chat",
       [](Screens& s) {
         s.each([](Screen& screen) { screen.model->isCharactersGridPresented.send(false); });
         s.selectCompanion("mirel");
       }},
      {"main-companion-call",
       [](Screens& s) {
         s.each([](Screen& screen) {
           screen.model->isCharactersGridPresented.send(false);
           screen.model->isVoicePresented.send(true);
         });
       }},
      {"main-fullscreen",
       [page](Screens& s) {
         s.selectCompanion(std::nullopt);
         s.each([](Screen& screen) { screen.model->isVoicePresented.send(false); });
         page(SidebarLayout::none)(s);
         s.each([](Screen& screen) { screen.model->isFullscreenModeEnabled.send(true); });
       }},
      {"main-anonymous",
       [](Screens& s) {
         s.each([](Screen& screen) { screen.model->isFullscreenModeEnabled.send(false); });
         s.setAnonymous(false);
       }},
      {"main-anonymous-temporary", [](Screens& s) { s.setAnonymous(true); }},
  };
  int status = 0;
  for (const auto& step : steps) {
    step.show(*screens);
    if (!run->wants(step.state)) continue;
    if (step.ready && !co_await waitForMainScene(step.ready, std::chrono::seconds(10))) {
      std::fprintf(stderr, "zorb: %s: what it shows did not come\n", step.state);
      status = 1;
      break;
    }
    auto written = co_await screens->draw(step.state);
    if (!written) {
      std::fprintf(stderr, "zorb: %s\n", written.error().describe().c_str());
      status = 1;
      break;
    }
  }
  screens.reset();
  co_return AfterSignIn{status};
}

}  // namespace

ScreenScene mainScene() {
  return {"main",
          {"main-chat", "main-typeaheads", "main-read-aloud", "main-panel", "main-panel-voice", "main-swipe", "main-glass", "main-glass-swipe", "main-sidebar",
           "main-lumora", "main-companions", "main-companions-grid", "main-companion-chat", "main-companion-call",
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
