#include "tools/zorb/toolbar_scene.h"

#include <chrono>
#include <cstdio>

#include "api/backend/streams/response_conversion.h"
#include "api/backend/zorb_backend.h"
#include "app/chat/chat_view_model.h"
#include "app/chat/conversations_manager.h"
#include "app/chat/model_list_refresh.h"
#include "app/conversation/container/chat_view_controller.h"
#include "app/conversation/conversation_view_controller.h"
#include "app/input/composition_manager.h"
#include "app/input/toolbar/model_selector.h"
#include "app/input/toolbar/presets_view.h"
#include "app/input/toolbar/scripted_text_to_speech_player.h"
#include "app/input/toolbar/text_to_speech_bar.h"
#include "app/input/toolbar/toolbar_content_model.h"
#include "app/input/toolbar/toolbar_image_controls.h"
#include "app/input/toolbar/toolbar_supplementary_window.h"
#include "app/input/toolbar/toolbar_view.h"
#include "app/input/toolbar/toolbar_view_controller.h"
#include "app/input/toolbar/typeaheads_view.h"
#include "app/input/toolbar_input_view.h"
#include "app/models/zorb_card.h"
#include "platform/foundation/json_document.h"
#include "platform/foundation/json_text.h"
#include "platform/runtime/passthrough_subject.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "tools/devbackend/toolbar_flag_values.h"
#include "tools/zorb/chat_job.h"
#include "tools/zorb/session_job.h"

namespace zorb::tools {

namespace {

using namespace ui::nodes;
using namespace std::chrono_literals;

constexpr const char* kTurnPrompt = "Plan a weekend in Lisbon and suggest more [effort:low]";
constexpr const char* kTypedText = "weather in lis";

// The chat view model's host in the scene: warnings and errors on standard
// error, the toolbar's development flag values for gates and configs.
class ToolbarSceneHost final : public chat::ChatViewModelHost {
 public:
  explicit ToolbarSceneHost(foundation::Json flags) : flags_(std::move(flags)) {}
  void log(std::string_view line, telemetry::LogLevel level) override {
    if (level == telemetry::LogLevel::warning || level == telemetry::LogLevel::error) {
      std::fprintf(stderr, "zorb: %.*s\n", static_cast<int>(line.size()), line.data());
    }
  }
  void logEvent(const std::string&, const foundation::Json&, const telemetry::Trackers&) override {}
  bool checkGate(const std::string& gate) override { return flags_["feature_gates"].value(gate, false); }
  std::optional<foundation::Json> parameter(const std::string&, const std::string&) override { return std::nullopt; }
  foundation::Json dynamicConfig(const std::string& name) {
    return flags_["dynamic_configs"].value(name, foundation::Json());
  }

 private:
  foundation::Json flags_;
};

runtime::Task<bool> waitWithin(std::function<bool()> done, std::chrono::milliseconds limit) {
  const auto start = std::chrono::steady_clock::now();
  while (!done()) {
    if (std::chrono::steady_clock::now() - start > limit) co_return false;
    (void)co_await runtime::sleep(20ms);
  }
  co_return true;
}

// What the scene shows over the bar besides the toolbar's own rows.
struct Overlays {
  bool modelMenu = false;
  bool modelPopover = false;
};

// Everything one look keeps alive: the window, the chat screen with the
// transcript and the toolbar, and the toolbar's own state.
struct Look {
  std::unique_ptr<ui::TestApp> app;
  std::shared_ptr<input::ToolbarViewModel> toolbar;
  std::shared_ptr<input::ToolbarContentModel> content;
  std::shared_ptr<conversation::ChatViewController> screen;
  std::shared_ptr<input::ToolbarSupplementaryWindow> panel;
};

class ToolbarReview {
 public:
  ToolbarReview(runtime::MainLoop& loop, const std::shared_ptr<session::ZorbModel>& model, const SceneRun& run)
      : loop_(loop), run_(run), host_(foundation::orderedJson(devbackend::toolbarFlagValues("zorb"))) {
    api_ = model->backend();
    input::TypeaheadsManager::Services typeaheadServices;
    typeaheadServices.config = std::make_shared<const foundation::Json>(host_.dynamicConfig("ios_typeaheads_config"));
    typeaheadServices.backend = [model]() -> std::shared_ptr<backend::ZorbBackendProtocol> { return model->backend(); };
    typeaheads_ = std::make_shared<input::TypeaheadsManager>(std::move(typeaheadServices));
    makeChat(model);
    for (std::size_t i = 0; i < run.looks.size(); ++i) looks_.push_back(makeLook(run.looks[i], i == 0));
  }
  ~ToolbarReview() {
    for (auto& look : looks_) {
      if (look.content) look.content->disappeared();
    }
    looks_.clear();
  }

  chat::ChatViewModel& chat() { return *chat_; }
  std::shared_ptr<input::CompositionManager>& composer() { return composer_; }
  std::shared_ptr<chat::UserManager>& user() { return user_; }
  std::shared_ptr<chat::ModelSelection>& selection() { return selection_; }
  backend::ZorbBackend& api() { return *api_; }
  std::vector<Look>& looks() { return looks_; }
  Overlays& overlays() { return overlays_; }
  input::TextToSpeechManager& readAloud() { return *textToSpeech_; }
  runtime::PassthroughSubject<std::monostate>& flagsUpdated() { return flagsUpdated_; }
  runtime::PassthroughSubject<std::monostate>& sceneDidBecomeActive() { return sceneDidBecomeActive_; }
  runtime::CurrentValueSubject<bool>& keyboard() { return keyboard_; }

  // Redraws every look after a change the content does not announce.
  void refresh() {
    for (auto& look : looks_) look.content->changed.send({});
    settle();
  }
  void settle() {
    for (auto& look : looks_) look.app->advance(0.6);
  }
  // Draws `state` in every look, the panel's window over the main one while
  // it shows.
  Result<void> draw(const std::string& state) {
    if (!run_.wants(std::string("toolbar-") + state)) return {};
    for (std::size_t i = 0; i < looks_.size(); ++i) {
      Look& look = looks_[i];
      look.app->advance(0.3);
      std::shared_ptr<ui::View> panelView;
      if (look.panel && !look.panel->isHidden()) {
        look.panel->layoutIfNeeded();
        panelView = look.panel->rootViewController()->viewShared();
        look.app->window().addSubview(panelView);
        panelView->setFrame(look.app->window().bounds());
      }
      auto written = run_.draw(std::string("toolbar-") + state, i, look.app->window());
      if (panelView) {
        look.panel->addSubview(panelView);
        panelView->setFrame(look.panel->bounds());
      }
      if (!written) return written;
    }
    return {};
  }

 private:
  void makeChat(const std::shared_ptr<session::ZorbModel>& model) {
    auto api = api_;
    chat::ChatStoreServices services;
    services.parseCard = [loop = &loop_](const std::string& json) {
      return models::parseZorbCard(json, models::Date::now(loop->clock()));
    };
    services.messageFromResponse = [api](const zorb_api::Response& response, bool fromHistory) {
      return backend::messageFromResponse(response, fromHistory, api->context(), backend::ConversionHooks{});
    };
    auto store = chat::ConversationsManager::create(loop_, [api] { return api; }, services);
    composer_ = input::CompositionManager::create({.clock = loop_.clock(), .assets = nullptr});
    chatToolbar_ = std::make_shared<input::ToolbarViewModel>(textToSpeech_, typeaheads_);
    chat_ = chat::ChatViewModel::create({.loop = loop_,
                                         .host = host_,
                                         .sidebarsManager = std::make_shared<chat::SidebarsManager>(),
                                         .conversationsManager = store,
                                         .userManager = user_,
                                         .imageGenerationManager = std::make_shared<chat::ImageGenerationManager>(),
                                         .appViewModel = std::make_shared<chat::AppViewModel>(),
                                         .session = model,
                                         .compositionManager = composer_,
                                         .toolbarViewModel = chatToolbar_});
  }

  input::ModelSelectorEnvironment pickerEnvironment(const std::shared_ptr<input::ToolbarViewModel>& toolbar) {
    return {.userManager = user_,
            .selection = selection_,
            .toolbar = toolbar,
            .composer = composer_,
            .gate = [this](const std::string& g) { return host_.checkGate(g); },
            .isSignedIn = [] { return true; }};
  }

  // The chat bar with the rows it draws itself above it: typeaheads,
  // presets, the read-aloud bar and the scene's menus.
  ui::Node inputBar(const std::shared_ptr<input::ToolbarViewModel>& toolbar, bool presets, bool typeaheads) {
    std::vector<ui::Node> rows;
    if (overlays_.modelMenu) {
      rows.push_back(input::ModelSelectorMenuContent(pickerEnvironment(toolbar), 30, user_->selectedModel.id)
                         .padding(6)
                         .frame(300, std::nullopt)
                         .background(RoundedRectangle(24, true).fill(
                             ui::Color::system(ui::SystemColor::secondarySystemBackground)))
                         .shadow(ui::Color::black().withAlphaComponent(0.15), 16, 0, 4)
                         .frame(std::nullopt, std::nullopt, 1e300, std::nullopt, std::nullopt, std::nullopt,
                                ui::Alignment::leading())
                         .padding(ui::Edge::horizontal, 12));
    }
    if (overlays_.modelPopover) {
      rows.push_back(input::LegacyModelSelectorPopover(pickerEnvironment(toolbar))
                         .frame(std::nullopt, std::nullopt, 1e300, std::nullopt, std::nullopt, std::nullopt,
                                ui::Alignment::leading())
                         .padding(ui::Edge::horizontal, 4));
    }
    const auto shownTypeaheads = composer_->typeaheads().value();
    if (typeaheads && shownTypeaheads) {
      auto chat = chat_;
      rows.push_back(input::TypeaheadsView({.typeaheads = *shownTypeaheads,
                                            .composer = composer_,
                                            .send = [chat](models::Composition c) {
                                              chat->willSendComposition.send({});
                                              runtime::spawnDetached(chat->loop(), chat->sendComposition(c, true));
                                            },
                                            .config = typeaheads_->typeaheadsConfig()}));
    }
    if (presets) {
      auto flags = host_.dynamicConfig("presets_config");
      rows.push_back(input::PresetsView({.composer = composer_,
                                         .toolbar = toolbar,
                                         .gate = [this](const std::string& g) { return host_.checkGate(g); },
                                         .dynamicConfig = [flags](const std::string& name) {
                                           return name == "presets_config" ? flags : foundation::Json();
                                         }})
                         .padding(ui::Edge::bottom, 8));
    }
    if (auto player = textToSpeech_->currentPlayer.value(); player && player->isOpen.value()) {
      rows.push_back(input::TextToSpeechBar(player, textToSpeech_).padding(ui::Edge::horizontal, 12).padding(ui::Edge::bottom, 8));
    }
    rows.push_back(input::ToolbarInputView({.composer = composer_,
                                            .credentials = input::CredentialsKind::authed,
                                            .modelTitle = user_->selectedModel.modeTitle()})
                       .padding(ui::Edge::horizontal, 12)
                       .padding(ui::Edge::bottom, 8));
    return VStack({.spacing = 0}, std::move(rows));
  }

  Look makeLook(const ScreenLook& screenLook, bool first) {
    Look look;
    look.app = std::make_unique<ui::TestApp>(testAppOptions(screenLook, *run_.fonts));
    look.toolbar = first ? chatToolbar_ : std::make_shared<input::ToolbarViewModel>(textToSpeech_, typeaheads_);
    auto transcript = conversation::ConversationViewController::create(
        {.loop = loop_, .mainViewModel = main_, .chatViewModel = chat_, .toolbar = sizes_});
    input::ToolbarNeighbours n;
    n.isAtBottom = transcript->scrollModel()->isAtBottom;
    n.keyboardPresented = keyboard_;
    n.featureFlagsUpdated = flagsUpdated_;
    n.appToolbarContentSize = &sizes_->toolbarContentSize;
    look.content = input::ToolbarContentModel::create(
        {.loop = loop_, .chat = chat_, .composer = composer_, .toolbar = look.toolbar, .neighbours = std::move(n)});
    std::weak_ptr<input::ToolbarViewModel> weakToolbar = look.toolbar;
    ui::Node content = input::ToolbarView(
        {.toolbar = look.toolbar,
         .chat = chat_,
         .composer = composer_,
         .content = look.content,
         .gate = [this](const std::string& g) { return host_.checkGate(g); },
         .makeInputBar = [this, weakToolbar](bool presets, bool typeaheads) {
           return inputBar(weakToolbar.lock(), presets, typeaheads);
         },
         .makeImageControls = [toolbar = look.toolbar] { return input::ToolbarImageControls({.toolbar = toolbar}); }});
    auto toolbarController = std::make_shared<input::ToolbarViewController>(input::ToolbarViewController::Dependencies{
        .loop = loop_,
        .toolbar = look.toolbar,
        .content = content,
        .selectedConversationChanged = chat_->conversationsManager->list().selectedConversationChanged()});
    // The panel's window, made by the chat screen beside its own.
    auto panelSlot = std::make_shared<std::shared_ptr<input::ToolbarSupplementaryWindow>>();
    input::ToolbarSupplementaryWindowDependencies panel;
    panel.panel = {.toolbar = look.toolbar, .composer = composer_, .loop = &loop_,
                   .recentPhotos = [] {
                     std::vector<input::RecentPhoto> photos;
                     for (const char* id : {"A/L0/001", "B/L0/001", "C/L0/001", "D/L0/001"}) photos.push_back({{id}, std::nullopt});
                     return photos;
                   },
                   .isPhotosExpanded = [] { return true; }};
    panel.sceneDidBecomeActive = sceneDidBecomeActive_;
    panel.sceneWillResignActive = sceneWillResignActive_;
    look.screen = conversation::ChatViewController::create(
        {.loop = loop_,
         .mainViewModel = main_,
         .chatViewModel = chat_,
         .makeTranscript = [transcript] { return transcript; },
         .makeToolbar = [toolbarController] { return toolbarController; },
         .makeToolbarSupplementaryWindow = [panelSlot, panel](ui::Window& beside) -> std::shared_ptr<ui::Window> {
           *panelSlot = input::ToolbarSupplementaryWindow::createBeside(beside, panel);
           return *panelSlot;
         },
         // The scene draws the panel's window over the main one itself.
         .addWindow = [](std::shared_ptr<ui::Window>, double) {}});
    look.app->setRoot(look.screen);
    look.app->window().backgroundColor = ui::Color::system(ui::SystemColor::systemBackground);
    transcript->setNavigationBarHeight(transcript->view()->safeAreaInsets().top);
    look.content->appeared();
    look.panel = *panelSlot;
    look.app->advance(1);
    return look;
  }

  runtime::MainLoop& loop_;
  const SceneRun& run_;
  ToolbarSceneHost host_;
  std::shared_ptr<backend::ZorbBackend> api_;
  std::shared_ptr<chat::UserManager> user_ = std::make_shared<chat::UserManager>();
  std::shared_ptr<chat::ModelSelection> selection_ = std::make_shared<chat::ModelSelection>();
  std::shared_ptr<input::TextToSpeechManager> textToSpeech_ = std::make_shared<input::TextToSpeechManager>();
  std::shared_ptr<input::TypeaheadsManager> typeaheads_;
  std::shared_ptr<input::CompositionManager> composer_;
  std::shared_ptr<input::ToolbarViewModel> chatToolbar_;
  std::shared_ptr<chat::ChatViewModel> chat_;
  std::shared_ptr<conversation::MainViewModel> main_ = std::make_shared<conversation::MainViewModel>();
  std::shared_ptr<conversation::ToolbarSizes> sizes_ = std::make_shared<conversation::ToolbarSizes>();
  runtime::CurrentValueSubject<bool> keyboard_{false};
  runtime::PassthroughSubject<std::monostate> flagsUpdated_;
  runtime::PassthroughSubject<std::monostate> sceneDidBecomeActive_;
  runtime::PassthroughSubject<std::monostate> sceneWillResignActive_;
  Overlays overlays_;
  std::vector<Look> looks_;
};

int failToolbar(const std::string& what) {
  std::fprintf(stderr, "zorb: toolbar: %s\n", what.c_str());
  return 1;
}

int toolbarDrawn(const Result<void>& written) {
  if (written) return 0;
  return failToolbar(written.error().describe());
}

runtime::Task<AfterSignIn> drawToolbar(runtime::MainLoop* loop, std::shared_ptr<session::ZorbModel> model,
                                       std::shared_ptr<SceneRun> run) {
  auto review = std::make_unique<ToolbarReview>(*loop, model, *run);
  auto& r = *review;
  // The model list, as the user manager keeps it after sign-in.
  (void)co_await chat::refreshModelList(r.api(), *r.user(), *r.selection(),
                                        {.backendModelsGate = true, .signedIn = true});
  r.flagsUpdated().send({});
  r.sceneDidBecomeActive().send({});
  r.refresh();
  int status = 0;
  auto first = [&r] { return r.looks().front().content.get(); };

  // A new chat: the presets.
  if (!co_await waitWithin([&] { return first()->isConversationEmpty(); }, 5s)) status = failToolbar("no empty chat");
  if (status == 0) status = toolbarDrawn(r.draw("presets"));

  // Typing with the keyboard up: the backend's suggestions.
  if (status == 0 && run->wants("toolbar-typeaheads")) {
    r.keyboard().send(true);
    // As typed: the field shows the text and reports it.
    r.composer()->resizableTextFieldModel().updateText.send(kTypedText);
    r.composer()->resizableTextFieldModel().currentText.send(kTypedText);
    const bool arrived = co_await waitWithin(
        [&] {
          auto t = r.composer()->typeaheads().value();
          return t && !t->typeaheads.empty();
        },
        10s);
    if (!arrived) status = failToolbar("no typeahead suggestions arrived");
    r.refresh();
    if (status == 0) status = toolbarDrawn(r.draw("typeaheads"));
  }
  r.composer()->resizableTextFieldModel().updateText.send("");
  r.composer()->resizableTextFieldModel().currentText.send("");
  r.composer()->setTypeaheads(std::nullopt);
  r.keyboard().send(false);

  // A real turn: the follow-up row with the steering chip.
  if (status == 0) {
    models::Composition composition;
    composition.text = kTurnPrompt;
    runtime::spawnDetached(*loop, r.chat().sendComposition(composition, false));
    const bool offered = co_await waitWithin(
        [&] {
          for (auto& look : r.looks()) {
            if (look.content->followUpSuggestions().empty() || !look.content->steering().option()) return false;
          }
          return true;
        },
        60s);
    if (!offered) status = failToolbar("the reply brought no follow-ups and steering offer");
    (void)co_await runtime::sleep(400ms);
    r.settle();
    if (status == 0) status = toolbarDrawn(r.draw("follow-ups"));
  }

  // The model picker, both ways.
  if (status == 0) {
    r.overlays().modelMenu = true;
    r.refresh();
    status = toolbarDrawn(r.draw("model-menu"));
    r.overlays() = {.modelPopover = true};
    r.refresh();
    if (status == 0) status = toolbarDrawn(r.draw("model-popover"));
    r.overlays() = {};
    r.refresh();
  }

  // The supplementary panel in its window.
  for (auto& look : r.looks()) {
    if (status == 0 && !look.panel) status = failToolbar("the chat screen made no supplementary window");
  }
  if (status == 0) {
    for (auto& look : r.looks()) look.toolbar->setPresentingSupplementary(true);
    // The blur springs in frame by frame.
    for (int frame = 0; frame < 90; ++frame) {
      for (auto& look : r.looks()) look.app->advance(1.0 / 60);
    }
    status = toolbarDrawn(r.draw("supplementary"));
    for (auto& look : r.looks()) look.toolbar->setPresentingSupplementary(false);
    r.settle();
  }

  // The read-aloud bar over a scripted player.
  if (status == 0) {
    auto player = std::make_shared<input::ScriptedTextToSpeechPlayer>(*loop, 95.0);
    r.readAloud().currentPlayer.send(player);
    r.refresh();
    status = toolbarDrawn(r.draw("read-aloud-loading"));
    player->play();
    (void)co_await runtime::sleep(900ms);
    player->seek(42);
    r.refresh();
    if (status == 0) status = toolbarDrawn(r.draw("read-aloud-playing"));
    player->pause();
    r.refresh();
    if (status == 0) status = toolbarDrawn(r.draw("read-aloud-paused"));
    auto failing = std::make_shared<input::ScriptedTextToSpeechPlayer>(*loop, 95.0, 0.3);
    r.readAloud().currentPlayer.send(failing);
    failing->play();
    if (!co_await waitWithin([&] { return failing->hasError.value(); }, 5s)) status = failToolbar("the player did not fail");
    r.refresh();
    if (status == 0) status = toolbarDrawn(r.draw("read-aloud-failed"));
    r.readAloud().currentPlayer.send(nullptr);
  }
  review.reset();
  co_return AfterSignIn{status};
}

}  // namespace

ScreenScene toolbarScene() {
  return {"toolbar",
          {"toolbar-presets", "toolbar-typeaheads", "toolbar-follow-ups", "toolbar-model-menu", "toolbar-model-popover",
           "toolbar-supplementary", "toolbar-read-aloud-loading", "toolbar-read-aloud-playing",
           "toolbar-read-aloud-paused", "toolbar-read-aloud-failed"},
          [](runtime::MainLoop& loop, SceneRun run, SceneDone done) {
            auto shared = std::make_shared<SceneRun>(std::move(run));
            SessionJobOptions session;
            session.backend = shared->backend;
            session.afterSignIn = [loop = &loop, shared](std::shared_ptr<session::ZorbModel> model) {
              return drawToolbar(loop, std::move(model), shared);
            };
            startSessionJob(loop, *shared->home, std::move(session), [done, shared](int status) {
              if (status == 0) return done(Result<void>());
              done(Error("zorb", "the toolbar scene failed (exit status " + std::to_string(status) + ")"));
            });
          }};
}

}  // namespace zorb::tools
