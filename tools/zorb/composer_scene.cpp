#include "tools/zorb/composer_scene.h"

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "api/backend/streams/response_conversion.h"
#include "api/backend/zorb_backend.h"
#include "app/cards/card_parsers.h"
#include "app/chat/assets_manager.h"
#include "app/chat/chat_view_model.h"
#include "app/chat/conversations_manager.h"
#include "app/input/assets_manager_attachment_store.h"
#include "app/input/attachment_source_actions.h"
#include "app/input/input_bar_sending.h"
#include "app/input/toolbar/toolbar_view_model.h"
#include "app/input/toolbar_input_view.h"
#include "app/models/zorb_card.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/file_utils.h"
#include "platform/foundation/json_document.h"
#include "platform/foundation/url.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "app/root/card_kinds.h"
#include "tools/zorb/scene_rendering.h"
#include "tools/zorb/session_job.h"
#include "tools/zorb/chat_job.h"

namespace zorb::tools {

namespace {

using namespace ui::nodes;

// The chat view model's host in the program: warnings and errors go to
// standard error; no analytics, every gate off, no remote parameters.
class ProgramChatHost final : public chat::ChatViewModelHost {
 public:
  void log(std::string_view line, telemetry::LogLevel level) override {
    if (level == telemetry::LogLevel::warning || level == telemetry::LogLevel::error) {
      std::fprintf(stderr, "zorb: %.*s\n", static_cast<int>(line.size()), line.data());
    }
  }
  void logEvent(const std::string&, const foundation::Json&, const telemetry::Trackers&) override {}
  bool checkGate(const std::string&) override { return false; }
  std::optional<foundation::Json> parameter(const std::string&, const std::string&) override { return std::nullopt; }
  // The file ids of the attachments, once the attachment store has uploaded them.
  runtime::Task<Result<std::vector<std::string>>> fileAttachmentIDs(
      std::vector<models::MessageAttachment> attachments) override {
    auto store = assets.lock();
    if (!store) co_return Error("zorb", "there is no attachment store");
    co_return co_await store->getFileAttachmentIDs(std::move(attachments));
  }

  std::weak_ptr<chat::AssetsManager> assets;
};

void logLine(std::string_view line, telemetry::LogLevel level) {
  if (level == telemetry::LogLevel::warning || level == telemetry::LogLevel::error) {
    std::fprintf(stderr, "zorb: %.*s\n", static_cast<int>(line.size()), line.data());
  }
}

// The file the composer attaches: --attach, else a small text file written
// into the app's temporary folder.
Result<std::filesystem::path> attachmentFile(const SceneRun& run) {
  if (run.attach) return std::filesystem::absolute(*run.attach);
  std::error_code ec;
  std::filesystem::create_directories(run.home->temporary(), ec);
  const auto path = run.home->temporary() / "fox-notes.txt";
  if (auto written = foundation::writeFileAtomically(path, "Red foxes hunt at dusk.\n"); !written) {
    return written.error();
  }
  return path;
}

// The bar in each look, each kept on screen for the whole run so that its
// text view follows the composer as in the app.
class BarScreens {
 public:
  BarScreens(const input::ToolbarInputViewConfig& config, const SceneRun& run) : run_(run) {
    for (const ScreenLook& look : run.looks) {
      auto app = std::make_unique<ui::TestApp>(testAppOptions(look, *run.fonts));
      app->setRoot(VStack({Spacer(), input::ToolbarInputView(config).padding(ui::Edge::horizontal, 12)})
                       .background(ColorNode(ui::Color::system(ui::SystemColor::systemGroupedBackground))));
      app->advance(1);
      apps_.push_back(std::move(app));
    }
  }

  Result<void> draw(const std::string& state) {
    for (std::size_t i = 0; i < apps_.size(); ++i) {
      apps_[i]->advance(1);
      if (auto written = run_.draw("composer-" + state, i, apps_[i]->window()); !written) return written;
    }
    return {};
  }

 private:
  const SceneRun& run_;
  std::vector<std::unique_ptr<ui::TestApp>> apps_;
};

// Waits on the loop until `done` holds, for at most `limit`.
runtime::Task<bool> waitForComposer(std::function<bool()> done, std::chrono::milliseconds limit) {
  const auto start = std::chrono::steady_clock::now();
  while (!done()) {
    if (std::chrono::steady_clock::now() - start > limit) co_return false;
    (void)co_await runtime::sleep(std::chrono::milliseconds(20));
  }
  co_return true;
}

runtime::Task<AfterSignIn> drawComposer(runtime::MainLoop* loop, std::shared_ptr<session::ZorbModel> model,
                                        std::shared_ptr<SceneRun> run) {
  const std::string prompt = run->prompt.empty() ? std::string(kDefaultPrompt) : run->prompt;

  std::shared_ptr<backend::ZorbBackend> api = model->backend();
  chat::ChatStoreServices services;
  auto cardTime = [loop] { return models::Date::now(loop->clock()); };
  services.parseCard = cards::storeCardParser(cards::sharedZorbCardDecoder(), cardTime);
  backend::ConversionHooks hooks;
  hooks.parseCard = root::backendCardParser(cardTime);
  services.messageFromResponse = [api, hooks](const zorb_api::Response& response, bool fromHistory) {
    return backend::messageFromResponse(response, fromHistory, api->context(), hooks);
  };
  auto store = chat::ConversationsManager::create(*loop, [api] { return api; }, services);
  ProgramChatHost host;
  auto assets = chat::AssetsManager::create({.loop = loop, .backend = [api] { return api; }, .log = logLine});
  host.assets = assets;
  auto composer = input::CompositionManager::create(
      {.clock = loop->clock(), .assets = std::make_shared<input::AssetsManagerAttachmentStore>(assets)});
  auto toolbar = std::make_shared<input::ToolbarViewModel>(nullptr, nullptr);
  auto user = std::make_shared<chat::UserManager>();
  // An adult's birth year: a send waits for the age check otherwise.
  user->birthYear = 1990;
  auto chat = chat::ChatViewModel::create({.loop = *loop,
                                           .host = host,
                                           .sidebarsManager = std::make_shared<chat::SidebarsManager>(),
                                           .conversationsManager = store,
                                           .userManager = user,
                                           .imageGenerationManager = std::make_shared<chat::ImageGenerationManager>(),
                                           .appViewModel = std::make_shared<chat::AppViewModel>(),
                                           .session = model,
                                           .rendering = sceneMarkdown(*loop)->renderer,
                                           .compositionManager = composer,
                                           .toolbarViewModel = toolbar});
  auto sending = input::InputBarSending::create(
      {.loop = *loop, .clock = loop->clock(), .chatViewModel = chat, .compositionManager = composer,
       .userManager = user, .session = model});
  const auto credentials = model->credentials.value();
  input::ToolbarInputViewConfig config{
      .composer = composer,
      .sending = sending,
      .credentials = !credentials                         ? input::CredentialsKind::none
                     : credentials->authedCredentials() ? input::CredentialsKind::authed
                                                        : input::CredentialsKind::authless,
      .gate = [](const std::string& g) { return g == "ios_show_anon_model_selector_enabled"; }};

  BarScreens bars(config, *run);
  auto draw = [&](const std::string& state) {
    auto drawn = bars.draw(state);
    if (!drawn) std::fprintf(stderr, "zorb: %s\n", drawn.error().describe().c_str());
    return drawn;
  };
  if (auto r = draw("empty"); !r) co_return AfterSignIn{1};
  // Typed through the text view's model: the views show it and report it.
  composer->resizableTextFieldModel().updateText.send(prompt);
  if (auto r = draw("typed"); !r) co_return AfterSignIn{1};

  // A file through the files picker's path: imported, shown as a chip and
  // uploaded; a refused or unreadable file shows its badge and blocks the send.
  auto actions = input::AttachmentSourceActions::create(
      {.toolbar = toolbar,
       .composer = composer,
       .logEvent = [](const std::string&, bool) {},
       .log = logLine,
       .presentErrorAlert = [](const std::string& message) { std::fprintf(stderr, "zorb: %s\n", message.c_str()); }});
  auto file = attachmentFile(*run);
  if (!file) {
    std::fprintf(stderr, "zorb: %s\n", file.error().describe().c_str());
    co_return AfterSignIn{1};
  }
  toolbar->perform(models::CompositionAction::files);
  actions->filesPicked({foundation::Url::fileUrl(*file).absoluteString()});
  auto settled = [&] {
    for (const auto& a : assets->assets.value()) {
      if (!a.remoteID && !a.error) return false;
    }
    return true;
  };
  if (!co_await waitForComposer(settled, std::chrono::seconds(30))) std::fprintf(stderr, "zorb: the upload did not finish\n");
  for (const auto& a : assets->assets.value()) {
    if (a.error) std::fprintf(stderr, "zorb: %s: %s\n", a.filename.value_or(a.localID).c_str(), a.error->describe().c_str());
  }
  if (auto r = draw("attached"); !r) co_return AfterSignIn{1};

  sending->buttonPressed();
  auto replying = [&] {
    const auto messages = store->list().selectedConversation().messages;
    return sending->isGenerating() && !messages.empty() && !messages.back().message.empty();
  };
  if (co_await waitForComposer(replying, std::chrono::seconds(20))) {
    if (auto r = draw("stop"); !r) co_return AfterSignIn{1};
  }
  auto finished = [&] { return !sending->isGenerating(); };
  if (!co_await waitForComposer(finished, std::chrono::seconds(60))) {
    std::fprintf(stderr, "zorb: the reply did not finish\n");
    co_return AfterSignIn{1};
  }
  if (auto r = draw("after-reply"); !r) co_return AfterSignIn{1};
  co_return AfterSignIn{0};
}

}  // namespace

ScreenScene composerScene() {
  return {"composer",
          {"composer-empty", "composer-typed", "composer-attached", "composer-stop", "composer-after-reply"},
          [](runtime::MainLoop& loop, SceneRun run, SceneDone done) {
            auto shared = std::make_shared<SceneRun>(std::move(run));
            SessionJobOptions session;
            session.backend = shared->backend;
            session.afterSignIn = [loop = &loop, shared](std::shared_ptr<session::ZorbModel> model) {
              return drawComposer(loop, std::move(model), shared);
            };
            startSessionJob(loop, *shared->home, std::move(session), [done, shared](int status) {
              if (status == 0) return done(Result<void>());
              done(Error("zorb", "the composer scene failed (exit status " + std::to_string(status) + ")"));
            });
          }};
}

}  // namespace zorb::tools
