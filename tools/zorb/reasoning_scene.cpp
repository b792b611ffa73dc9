#include "tools/zorb/reasoning_scene.h"

#include <chrono>
#include <cstdio>

#include "api/backend/streams/response_conversion.h"
#include "api/backend/zorb_backend.h"
#include "app/chat/chat_view_model.h"
#include "app/chat/conversations_manager.h"
#include "app/conversation/reasoning/plumbex_content_view.h"
#include "app/conversation/reasoning/zorb_enhanced_thinking_view.h"
#include "app/input/composition_manager.h"
#include "app/input/toolbar/toolbar_view_model.h"
#include "app/models/zorb_card.h"
#include "platform/foundation/json_document.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "tools/zorb/scene_rendering.h"
#include "tools/zorb/session_job.h"

namespace zorb::tools {

namespace {

using namespace ui::nodes;

constexpr const char* kResearchPrompt = "researchtrace: when did the first punched-card loom run?";

// Warnings and errors to standard error; no analytics, every gate off.
class ReasoningSceneHost final : public chat::ChatViewModelHost {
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

runtime::Task<bool> waitForReasoning(std::function<bool()> done, std::chrono::milliseconds limit) {
  const auto start = std::chrono::steady_clock::now();
  while (!done()) {
    if (std::chrono::steady_clock::now() - start > limit) co_return false;
    (void)co_await runtime::sleep(std::chrono::milliseconds(20));
  }
  co_return true;
}

ui::Node page(ui::Node content) {
  return ScrollView(content.padding(16).maxWidth(1e300, ui::Alignment::leading()))
      .background(ui::Color::system(ui::SystemColor::systemBackground));
}

// Draws `content` as screen `state` in every look.
Result<void> drawReasoningStates(const SceneRun& run, const std::string& state, const std::function<ui::Node()>& content) {
  if (!run.wants(state)) return {};
  for (std::size_t i = 0; i < run.looks.size(); ++i) {
    ui::TestApp app(testAppOptions(run.looks[i], *run.fonts));
    app.setRoot(page(content()));
    for (int step = 0; step < 4; ++step) {
      app.advance(0.5);
      app.layout();
    }
    if (auto written = run.draw(state, i, app.window()); !written) return written;
  }
  return {};
}

runtime::Task<AfterSignIn> drawReasoning(runtime::MainLoop* loop, std::shared_ptr<session::ZorbModel> model,
                                         std::shared_ptr<SceneRun> run) {
  const std::string prompt = run->prompt.empty() ? std::string(kResearchPrompt) : run->prompt;
  std::shared_ptr<backend::ZorbBackend> api = model->backend();
  chat::ChatStoreServices services;
  services.parseCard = [loop](const std::string& json) {
    return models::parseZorbCard(json, models::Date::now(loop->clock()));
  };
  services.messageFromResponse = [api](const zorb_api::Response& response, bool fromHistory) {
    return backend::messageFromResponse(response, fromHistory, api->context(), backend::ConversionHooks{});
  };
  auto store = chat::ConversationsManager::create(*loop, [api] { return api; }, services);
  ReasoningSceneHost host;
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
  if (!co_await waitForReasoning(idle, std::chrono::seconds(60))) {
    std::fprintf(stderr, "zorb: the turn did not finish\n");
    co_return AfterSignIn{1};
  }
  const models::Message reply = store->list().selectedConversation().messages.back();
  if (reply.plumbexItems.empty()) std::fprintf(stderr, "zorb: the reply has no research trace\n");
  const auto items = reply.plumbexItems;
  Result<void> written = drawReasoningStates(*run, "reasoning-turn-trace", [items] {
    return conversation::PlumbexContentView{items, true, {false}}.body();
  });
  if (written) {
    written = drawReasoningStates(*run, "reasoning-turn-section", [items] {
      return conversation::PlumbexContentView{items, true, {true}}.body();
    });
  }
  if (written) {
    written = drawReasoningStates(*run, "reasoning-turn-thinking", [reply] {
      conversation::ZorbThinkingViewModel vm;
      vm.plumbexItems = reply.plumbexItems;
      vm.rawThinkingTrace = reply.thinkingMessage.value_or("");
      vm.thinkingTrace = vm.rawThinkingTrace;
      vm.isFinished = reply.state.is(models::Message::State::Case::finished);
      vm.messageState = reply.state;
      return conversation::ZorbEnhancedThinkingView(std::make_shared<conversation::ZorbThinkingViewModelWrapper>(vm), {})
          .frame(std::nullopt, 60, ui::Alignment::top());
    });
  }
  if (!written) {
    std::fprintf(stderr, "zorb: %s\n", written.error().describe().c_str());
    co_return AfterSignIn{1};
  }
  co_return AfterSignIn{0};
}

}  // namespace

ScreenScene reasoningScene() {
  return {"reasoning",
          {"reasoning-turn-trace", "reasoning-turn-section", "reasoning-turn-thinking"},
          [](runtime::MainLoop& loop, SceneRun run, SceneDone done) {
            auto shared = std::make_shared<SceneRun>(std::move(run));
            SessionJobOptions session;
            session.backend = shared->backend;
            session.afterSignIn = [loop = &loop, shared](std::shared_ptr<session::ZorbModel> model) {
              return drawReasoning(loop, std::move(model), shared);
            };
            startSessionJob(loop, *shared->home, std::move(session), [done, shared](int status) {
              if (status == 0) return done(Result<void>());
              done(Error("zorb", "the reasoning scene failed (exit status " + std::to_string(status) + ")"));
            });
          }};
}

}  // namespace zorb::tools
