#include "tools/zorb/main_scene_screens.h"

#include <cstdio>

#include "app/input/composition_manager.h"
#include "app/shell/main/main_view_controller.h"
#include "app/shell/main/main_view_model.h"
#include "app/shell/navigation/navigation_bar_supplementary_window.h"
#include "platform/ui/testing/test_app.h"
#include "app/root/toolbar_services.h"

namespace zorb::tools {

void Screens::each(const std::function<void(Screen&)>& change) {
  for (auto& s : screens_) change(*s);
}

bool Screens::tapLastReplysSpeechButton() {
  if (screens_.empty()) return false;
  ui::TestApp& app = *screens_.front()->app;
  app.advance(0.1);
  const auto buttons = app.findAll(ui::byAccessibilityLabel("Speech"));
  for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
    if (app.isVisible(**it)) return app.tap(**it);
  }
  return false;
}

void Screens::selectCompanion(std::optional<std::string> id) { store_->list().selectCompanion(std::move(id)); }

runtime::Task<Result<void>> Screens::draw(std::string state) {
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

runtime::Task<int> drawMainStates(Screens& screens, const SceneRun& run,
                                  std::shared_ptr<input::CompositionManager> composer,
                                  std::shared_ptr<root::AppReadAloud> readAloud) {
  using appui::SidebarLayout;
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
         if (!*tapped) *tapped = screens.tapLastReplysSpeechButton();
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
    step.show(screens);
    if (!run.wants(step.state)) continue;
    if (step.ready && !co_await waitForMainScene(step.ready, std::chrono::seconds(10))) {
      std::fprintf(stderr, "zorb: %s: what it shows did not come\n", step.state);
      status = 1;
      break;
    }
    auto written = co_await screens.draw(step.state);
    if (!written) {
      std::fprintf(stderr, "zorb: %s\n", written.error().describe().c_str());
      status = 1;
      break;
    }
  }
  co_return status;
}

}  // namespace zorb::tools
