// SidebarHost: what the conversation sidebar needs of the main screen, its
// sidebars manager and the user's settings. The main screen implements it
// and hands it to the sidebar controller; `RecordingSidebarHost` is the
// small host the tests, the gallery and the command line use.
//
// Threading: called on the main loop only.
// Ownership: the main screen owns the host; the sidebar keeps a shared
// reference.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/models/friend_conversation.h"
#include "app/models/user_profile.h"
#include "app/shell/sidebar/sidebar_lists.h"
#include "app/ui/sidebar_layout.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/passthrough_subject.h"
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

  // ---- Main view model ----
  // Returns at once when the selected conversation has this id; otherwise
  // ends any voice conversation and switches the store to it.
  virtual runtime::Task<void> openHistoryConversation(std::string conversationID) = 0;
  virtual bool isVoicePresented() const = 0;
  virtual void startNewAudioConversation() = 0;
  virtual void showTasks() = 0;
  virtual void presentSettings() = 0;
  // The session model's auth-status check with backend restarts.
  virtual void checkAuthStatus(int retries) = 0;
  // Companion characters the user may see, in their configured order.
  virtual std::vector<SidebarCompanion> visibleCharacters() const = 0;
  virtual bool hasAvatarViewModel() const = 0;
};

}  // namespace zorb::sidebar
