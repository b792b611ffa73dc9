// MainScreenStandIn: the main screen until it is built: it does only what
// the root view controller asks of it, records each call as one line
// ("conversation abc", "page lumora"), and shows a plain screen with the
// app's name and the last thing it was asked to open.
//
// Stand-in: the main screen's controller and view model replace it; the
// user manager it makes is the one the main view model will make.
//
// Lives on the main loop.
//
//   auto main = std::make_shared<MainScreenStandIn>(makeUserManager);
//   main->calls();   // {"reload for session", "conversation abc"}
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/startup/main_screen.h"
#include "platform/runtime/passthrough_subject.h"
#include "platform/ui/views/label.h"

namespace zorb::shell {

class MainScreenStandIn final : public MainScreen {
 public:
  explicit MainScreenStandIn(std::function<std::shared_ptr<UserManager>()> makeUserManager);

  std::shared_ptr<ui::ViewController> controller() override { return controller_; }
  std::shared_ptr<UserManager> userManager() override;
  void reloadForSession(bool resetLayout) override;
  void setShouldShowKeyboardOnAppear(bool show) override { shouldShowKeyboardOnAppear_ = show; }
  void resignComposer() override { record("resign composer"); }
  void showPage(appui::SidebarLayout layout, bool animated) override;
  void loadShareLinkConversation(const std::string& shareID) override { record("shared conversation " + shareID); }
  void loadShareContent(const std::vector<models::ShareContentRepresentation>& items) override;
  runtime::Task<void> switchToConversation(std::string conversationID) override;
  void startNewAudioConversation(VoiceModeEntryPoint entryPoint) override;
  runtime::Task<bool> startCompanionCall(std::string companionID,
                                         std::optional<models::CompanionFollowup> followup) override;
  void setCompanionLoadingFromLink(const std::string& companionID) override { record("loading companion " + companionID); }
  void openSharedMediaPost(const std::string& postID) override { record("media post " + postID); }
  void requestUpload(const foundation::Data& image, const std::string& source) override;
  void showUploadImageGallery() override { record("upload gallery"); }
  void launchNewConversation() override { record("new conversation"); }
  std::optional<std::pair<std::string, std::string>> conversationToKeep() override { return keep; }
  runtime::Task<std::optional<std::string>> shareConversation(std::string conversationID,
                                                              std::string responseID) override;

  const std::vector<std::string>& calls() const { return calls_; }
  bool shouldShowKeyboardOnAppear() const { return shouldShowKeyboardOnAppear_; }
  // Each call as it is recorded.
  runtime::PassthroughSubject<std::string> recorded;
  // What `conversationToKeep` answers; the share URL it makes of it.
  std::optional<std::pair<std::string, std::string>> keep;

 private:
  void record(std::string line);

  std::function<std::shared_ptr<UserManager>()> makeUserManager_;
  std::shared_ptr<UserManager> userManager_;
  std::shared_ptr<ui::ViewController> controller_;
  std::shared_ptr<ui::Label> title_;
  std::shared_ptr<ui::Label> detail_;
  std::vector<std::string> calls_;
  bool shouldShowKeyboardOnAppear_ = true;
};

std::string_view voiceModeEntryPointName(VoiceModeEntryPoint entryPoint);

}  // namespace zorb::shell
