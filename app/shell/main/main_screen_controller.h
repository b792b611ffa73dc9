// MainScreenController: the main screen as the root view controller sees
// it. It makes the main view model and the main view controller on first
// use, turns page requests into the sidebars manager's triggers and session
// changes into the controller's reload, and hands the requests the main
// screen's own layers carry out (opening a conversation, filling the
// composer, voice mode, companions) on as lines on `recorded`, so that the
// layer owning each one acts on it.
//
// Lives on the main loop.
//
//   auto main = std::make_shared<MainScreenController>(makeModel, makeController);
//   main->showPage(appui::SidebarLayout::lumora, true);
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/main/main_view_controller.h"
#include "app/shell/startup/main_screen.h"
#include "platform/runtime/passthrough_subject.h"

namespace zorb::shell {

class MainScreenController final : public MainScreen {
 public:
  using MakeModel = std::function<std::shared_ptr<MainViewModel>()>;
  using MakeController = std::function<std::shared_ptr<MainViewController>(std::shared_ptr<MainViewModel>)>;
  MainScreenController(MakeModel makeModel, MakeController makeController);

  std::shared_ptr<MainViewModel> mainViewModel();
  std::shared_ptr<MainViewController> mainViewController();

  std::shared_ptr<ui::ViewController> controller() override { return mainViewController(); }
  std::shared_ptr<chat::UserManager> userManager() override;
  void reloadForSession(bool resetLayout) override;
  void setShouldShowKeyboardOnAppear(bool show) override { shouldShowKeyboardOnAppear_ = show; }
  void resignComposer() override;
  void showPage(appui::SidebarLayout layout, bool animated) override;
  // Opens the shared conversation through the conversation store's
  // share-link subject, whose screen the chat's content presents.
  void loadShareLinkConversation(const std::string& shareID) override;
  void loadShareContent(const std::vector<models::ShareContentRepresentation>& items) override;
  runtime::Task<void> switchToConversation(std::string conversationID) override;
  void startNewAudioConversation(VoiceModeEntryPoint entryPoint) override;
  runtime::Task<bool> startCompanionCall(std::string companionID,
                                         std::optional<models::CompanionFollowup> followup) override;
  void setCompanionLoadingFromLink(const std::string& companionID) override { record("loading companion " + companionID); }
  void openSharedMediaPost(const std::string& postID) override;
  void requestUpload(const foundation::Data& image, const std::string& source) override;
  void showUploadImageGallery() override;
  void launchNewConversation() override;
  std::optional<std::pair<std::string, std::string>> conversationToKeep() override;
  runtime::Task<std::optional<std::string>> shareConversation(std::string conversationID,
                                                              std::string responseID) override;
  void forgetSavedShareLink() override;

  bool shouldShowKeyboardOnAppear() const { return shouldShowKeyboardOnAppear_; }
  // The session's backend for sharing an anonymous conversation before
  // sign-in; none: nothing is shared.
  chat::BackendProvider backend;
  // The app-wide window model keeping the saved share link, and the
  // product's web host its links live on; none: nothing is kept.
  ViewModel* viewModel = nullptr;
  std::string webHost;
  // Starts a companion call (the voice session with the companion); none:
  // the request is only handed on.
  std::function<runtime::Task<bool>(std::string companionID, std::optional<models::CompanionFollowup> followup)>
      startCompanion;
  // The image generation engine's entry points; none: only handed on.
  std::function<void(const std::string& postID)> openMediaPost;
  std::function<void(const foundation::Data& image, const std::string& source)> uploadImage;
  std::function<void()> showUploadGallery;
  // Fills the chat's composer with the share extension's content; none:
  // only handed on.
  std::function<void(const std::vector<models::ShareContentRepresentation>&)> fillComposer;
  // Each request handed on, as one line ("conversation abc", "page lumora").
  runtime::PassthroughSubject<std::string> recorded;

 private:
  void record(std::string line) { recorded.send(line); }

  MakeModel makeModel_;
  MakeController makeController_;
  std::shared_ptr<MainViewModel> model_;
  std::shared_ptr<MainViewController> controller_;
  bool shouldShowKeyboardOnAppear_ = true;
};

}  // namespace zorb::shell
