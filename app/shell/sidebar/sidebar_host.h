// SidebarHost: what the conversation sidebar needs of the main screen, its
// sidebars manager and the user's settings. The main screen implements it
// and hands it to the sidebar controller; the tests use a small recording
// host of their own (tests/app/shell/sidebar/recording_sidebar_host.h).
//
// Threading: called on the main loop only.
// Ownership: the main screen owns the host; the sidebar keeps a shared
// reference.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/models/companion_models.h"
#include "app/models/friend_conversation.h"
#include "app/models/user_profile.h"
#include "app/shell/sidebar/sidebar_lists.h"
#include "app/ui/horizontal_pager_detent.h"
#include "app/ui/sidebar_layout_alias.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/passthrough_subject.h"
#include "platform/runtime/result.h"
#include "platform/runtime/task.h"

namespace zorb::sidebar {

class SidebarHost {
 public:
  virtual ~SidebarHost() = default;

  // ---- Session and user ----
  // Signed-in (not anonymous) credentials; the sidebar is empty otherwise.
  virtual const runtime::CurrentValuePublisher<bool>& signedIn() const = 0;
  virtual const runtime::CurrentValuePublisher<std::optional<models::UserProfile>>& userProfile() const = 0;
  virtual runtime::Task<void> fetchUserProfile() = 0;
  virtual void setLastConversationId(std::string conversationID) = 0;
  virtual bool hapticFeedbackGeneral() const = 0;
  virtual void playLightImpact() = 0;
  virtual bool enableCharacters() const = 0;
  virtual std::optional<std::string> assetBundleVersionLoaded() const = 0;
  virtual std::vector<models::FriendConversation> friendsConversations() const = 0;
  // The stored "friendsConversationsExpanded" (true when absent or unreadable).
  virtual bool friendsConversationsExpanded() const = 0;
  virtual void setFriendsConversationsExpanded(bool expanded) = 0;
  virtual bool customEnvironmentInUse() const = 0;
  virtual bool checkGate(const std::string& gate) const = 0;

  // ---- Sidebars manager ----
  virtual const runtime::CurrentValuePublisher<appui::SidebarLayout>& isSidebarShown() const = 0;
  virtual const runtime::Publisher<appui::SidebarLayout>& triggerDetentShown() const = 0;
  virtual const runtime::CurrentValuePublisher<double>& sidebarShownPercent() const = 0;
  virtual double sidebarWidth() const = 0;
  // Asks the pager for a layout (`none` closes the sidebar).
  virtual void showLayout(appui::SidebarLayout layout) = 0;
  virtual void clearOverrideMainDetent() = 0;
  virtual void closeSidebarSheet() = 0;
  virtual void hideImageGallery() = 0;
  // Whether the column in the main screen's sidebar shows a row's or a
  // companion's context menu: told by the column, followed by the main
  // screen, which dims the page beside the column meanwhile (the system's
  // context menu dims the whole window). Nobody follows by default.
  virtual void setContextMenuShown(bool shown) { (void)shown; }

  // ---- Main view model ----
  // Returns at once when the selected conversation has this id; otherwise
  // ends any voice conversation and switches the store to it.
  virtual runtime::Task<void> openHistoryConversation(std::string conversationID) = 0;
  virtual bool isVoicePresented() const = 0;
  virtual void startNewAudioConversation() = 0;
  virtual void showTasks() = 0;
  virtual void presentSettings() = 0;
  // The developer sheet with the server environment.
  virtual void presentDebug() = 0;
  // The session model's auth-status check with backend restarts.
  virtual void checkAuthStatus(int retries) = 0;
  // Companion characters the user may see, in their configured order.
  virtual std::vector<SidebarCompanion> visibleCharacters() const = 0;
  virtual bool hasAvatarViewModel() const = 0;

  // ---- Companions ----
  // The members below have neutral defaults (no companion model, calls that
  // fail, a pager that does not move) so that a host without companions
  // needs none of them.
  //
  // The companion model: the id a deep link is loading, whether it is
  // loading every required resource, and its download progress (0 to 1),
  // sent on every change.
  virtual std::optional<std::string> companionLoadingFromDeepLink() const { return std::nullopt; }
  virtual bool companionLoadingAllRequiredResources() const { return false; }
  virtual const runtime::Publisher<double>& companionResourceProgress() const {
    static const runtime::PassthroughSubject<double> silent;
    return silent;
  }
  // Starts a voice call (no follow-up) or the text session with a companion;
  // an error when it did not start.
  virtual runtime::Task<Result<void>> startCompanionCallByID(std::string avatarID,
                                                             models::CompanionPresentationSource source) {
    (void)avatarID;
    (void)source;
    co_return Error("sidebar", "no companion sessions here");
  }
  virtual runtime::Task<Result<void>> startCompanionChatByID(std::string avatarID,
                                                             models::CompanionPresentationSource source) {
    (void)avatarID;
    (void)source;
    co_return Error("sidebar", "no companion sessions here");
  }
  // Erases the companion's text conversation (nothing without one).
  virtual void removeFriendConversation(std::string avatarID) { (void)avatarID; }
  // Asks for the user's age when it is not stored yet (source "sidebar").
  virtual runtime::Task<void> verifyAgeForCompanion() { co_return; }

  // ---- Pager, for bringing the companions page forward ----
  // Whether a main view model (and its sidebars manager) exists.
  virtual bool hasMainViewModel() const { return false; }
  virtual std::optional<appui::HorizontalPagerDetentID> overrideMainDetentID() const { return std::nullopt; }
  virtual void setOverrideMainDetentID(std::optional<appui::HorizontalPagerDetentID> detent) { (void)detent; }
  // Asks the pager for a layout without animation.
  virtual void showLayoutWithoutAnimation(appui::SidebarLayout layout) { (void)layout; }
  // Marks the pager as moved by the program, not by a drag.
  virtual void markPagerMovedByProgram() {}

  // ---- Keyboard ----
  // Whether a keyboard other than the composer's is shown, and how far the
  // current keyboard covers the screen from its bottom edge; without the
  // composer's keyboard tracking, never and 0.
  virtual const runtime::CurrentValuePublisher<bool>& keyboardPresentedByOtherKeyboard() const {
    static const runtime::CurrentValueSubject<bool> never{false};
    return never;
  }
  virtual double keyboardAdditionalBottomInset() const { return 0; }
};

}  // namespace zorb::sidebar
