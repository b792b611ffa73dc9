#include "tools/zorb/toolbar_scene.h"

#include <chrono>
#include <cstdio>

#include "api/backend/zorb_backend.h"
#include "api/backend/streams/response_conversion.h"
#include "app/chat/chat_view_model.h"
#include "app/chat/conversations_manager.h"
#include "app/chat/model_list_refresh.h"
#include "app/input/composition_manager.h"
#include "app/input/toolbar/scripted_text_to_speech_player.h"
#include "app/input/toolbar/toolbar_content_model.h"
#include "app/input/toolbar/toolbar_supplementary_window.h"
#include "app/input/toolbar/toolbar_view_model.h"
#include "app/models/zorb_card.h"
#include "platform/foundation/json_text.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/testing/test_app.h"
#include "tools/devbackend/toolbar_flag_values.h"
#include "tools/zorb/scene_rendering.h"
#include "tools/zorb/session_job.h"
#include "tools/zorb/toolbar_scene_review.h"

namespace zorb::tools {

ToolbarReview::ToolbarReview(runtime::MainLoop& loop, const std::shared_ptr<session::ZorbModel>& model, const SceneRun& run)
    : loop_(loop), run_(run), host_(foundation::orderedJson(devbackend::toolbarFlagValues("zorb"))) {
  api_ = model->backend();
  input::TypeaheadsManager::Services typeaheadServices;
  typeaheadServices.config = std::make_shared<const foundation::Json>(host_.dynamicConfig("ios_typeaheads_config"));
  typeaheadServices.backend = [model]() -> std::shared_ptr<backend::ZorbBackendProtocol> { return model->backend(); };
  typeaheads_ = std::make_shared<input::TypeaheadsManager>(std::move(typeaheadServices));
  makeChat(model);
  for (std::size_t i = 0; i < run.looks.size(); ++i) looks_.push_back(makeLook(run.looks[i], i == 0));
}

ToolbarReview::~ToolbarReview() {
  for (auto& look : looks_) {
    if (look.content) look.content->disappeared();
  }
  looks_.clear();
}

void ToolbarReview::refresh() {
  for (auto& look : looks_) look.content->changed.send({});
  settle();
}

void ToolbarReview::settle() {
  for (auto& look : looks_) look.app->advance(0.6);
}

Result<void> ToolbarReview::draw(const std::string& state) {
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

void ToolbarReview::makeChat(const std::shared_ptr<session::ZorbModel>& model) {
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
                                       .rendering = sceneMarkdown(loop_)->renderer,
                                       .compositionManager = composer_,
                                       .toolbarViewModel = chatToolbar_});
}

namespace {

using namespace std::chrono_literals;

constexpr const char* kTurnPrompt = "Plan a weekend in Lisbon and suggest more [effort:low]";
constexpr const char* kTypedText = "weather in lis";

runtime::Task<bool> waitWithin(std::function<bool()> done, std::chrono::milliseconds limit) {
  const auto start = std::chrono::steady_clock::now();
  while (!done()) {
    if (std::chrono::steady_clock::now() - start > limit) co_return false;
    (void)co_await runtime::sleep(20ms);
  }
  co_return true;
}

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
