#include "tools/zorb/toolbar_scene_review.h"

#include "app/chat/chat_view_model.h"
#include "app/chat/conversations_manager.h"
#include "app/conversation/container/chat_view_controller.h"
#include "app/conversation/conversation_view_controller.h"
#include "app/input/composition_manager.h"
#include "app/input/toolbar/model_selector.h"
#include "app/input/toolbar/presets_view.h"
#include "app/input/toolbar/text_to_speech_bar.h"
#include "app/input/toolbar/toolbar_content_model.h"
#include "app/input/toolbar/toolbar_image_controls.h"
#include "app/input/toolbar/toolbar_supplementary_window.h"
#include "app/input/toolbar/toolbar_view.h"
#include "app/input/toolbar/toolbar_view_controller.h"
#include "app/input/toolbar/typeaheads_view.h"
#include "app/input/toolbar_input_view.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/testing/test_app.h"
#include "tools/zorb/scene_rendering.h"

namespace zorb::tools {

namespace {
using namespace ui::nodes;
}  // namespace

input::ModelSelectorEnvironment ToolbarReview::pickerEnvironment(const std::shared_ptr<input::ToolbarViewModel>& toolbar) {
  return {.userManager = user_,
          .selection = selection_,
          .toolbar = toolbar,
          .composer = composer_,
          .gate = [this](const std::string& g) { return host_.checkGate(g); },
          .isSignedIn = [] { return true; }};
}

ui::Node ToolbarReview::inputBar(const std::shared_ptr<input::ToolbarViewModel>& toolbar, bool presets, bool typeaheads) {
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

Look ToolbarReview::makeLook(const ScreenLook& screenLook, bool first) {
  Look look;
  look.app = std::make_unique<ui::TestApp>(testAppOptions(screenLook, *run_.fonts));
  look.toolbar = first ? chatToolbar_ : std::make_shared<input::ToolbarViewModel>(textToSpeech_, typeaheads_);
  auto transcript = conversation::ConversationViewController::create({.loop = loop_,
                                                                      .mainViewModel = main_,
                                                                      .chatViewModel = chat_,
                                                                      .toolbar = sizes_,
                                                                      .replyCells = {.markdown = sceneMarkdown(loop_)}});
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
       // The pictures show the chat page; the pages beside it stay blank.
       .makeFeed = [] { return std::make_shared<ui::ViewController>(); },
       .makeCompanions = [] { return std::make_shared<ui::ViewController>(); },
       .makeToolbar = [toolbarController] { return toolbarController; },
       .makeCameraPopover = [] { return std::make_shared<ui::ViewController>(); },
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

}  // namespace zorb::tools
