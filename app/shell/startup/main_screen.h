// MainScreen: what the root view controller uses of the main screen: its
// controller, the preparation for a new session, and the entry points the
// ways into the app end in (opening a conversation, filling the composer,
// the image tab, voice mode and companions).
//
// The main screen (app/shell/main) implements it; the interface keeps the
// start-up below the main screen's layers.
//
// Lives on the main loop.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/chat/user/user_manager.h"
#include "app/models/companion_models.h"
#include "app/models/share_content_representation.h"
#include "app/ui/sidebar_layout_alias.h"
#include "platform/foundation/base64.h"
#include "platform/runtime/task.h"
#include "platform/ui/views/view_controller.h"

namespace zorb::shell {

// Where a voice session started.
enum class VoiceModeEntryPoint {
  topbar, preset, swipe, inputbar, newConversation, changedConversation, widget, appLaunch, avatar, pushNotification
};

class MainScreen {
 public:
  virtual ~MainScreen() = default;

  virtual std::shared_ptr<ui::ViewController> controller() = 0;
  // The main view model's user manager (made with the main view model).
  virtual std::shared_ptr<chat::UserManager> userManager() = 0;
  // Prepares the screen for the current credentials.
  virtual void reloadForSession(bool resetLayout) = 0;
  virtual void setShouldShowKeyboardOnAppear(bool show) = 0;
  // Asks the composer's text field to resign.
  virtual void resignComposer() = 0;
  // The sidebars manager's page requests.
  virtual void showPage(appui::SidebarLayout layout, bool animated) = 0;
  // The conversation manager's shared-conversation link.
  virtual void loadShareLinkConversation(const std::string& shareID) = 0;
  // The chat view model's share content (fills the composer).
  virtual void loadShareContent(const std::vector<models::ShareContentRepresentation>& items) = 0;
  virtual runtime::Task<void> switchToConversation(std::string conversationID) = 0;
  virtual void startNewAudioConversation(VoiceModeEntryPoint entryPoint) = 0;
  // False when the companion could not be started.
  virtual runtime::Task<bool> startCompanionCall(std::string companionID,
                                                 std::optional<models::CompanionFollowup> followup) = 0;
  virtual void setCompanionLoadingFromLink(const std::string& companionID) = 0;
  virtual void openSharedMediaPost(const std::string& postID) = 0;
  virtual void requestUpload(const foundation::Data& image, const std::string& source) = 0;
  virtual void showUploadImageGallery() = 0;
  // Prepares and starts a fresh conversation with the composer focused.
  virtual void launchNewConversation() = 0;
  // The selected conversation's server id and last response id, when both
  // exist: what an anonymous user keeps across sign-in.
  virtual std::optional<std::pair<std::string, std::string>> conversationToKeep() = 0;
  // Shares that conversation up to that response; the share URL or none.
  virtual runtime::Task<std::optional<std::string>> shareConversation(std::string conversationID,
                                                                      std::string responseID) = 0;
  // Drops the share link saved for the sign-in and deletes it on the server
  // (nothing else would).
  virtual void forgetSavedShareLink() = 0;
};

// The entry point's name as logs and analytics print it ("topbar").
std::string_view voiceModeEntryPointName(VoiceModeEntryPoint entryPoint);

}  // namespace zorb::shell
