// The main screen's conversation sidebar: `MainSidebarHost` answers what
// the sidebar needs of the main screen from the main view model, its
// sidebars manager, the conversation store and the user's stored settings;
// `SidebarViewController` hosts the live column in a touch-passing
// container sized to the pager's sidebar page.
//
// The companion strip lists the main view model's visible companions that
// have a text conversation, and its tiles start calls and chats and erase
// through the main view model's companion sessions. What has no owner on
// this screen yet keeps the host interface's neutral defaults: the
// companion model's progress and the composer's keyboard tracking. Tasks,
// settings, voice, the image feed's stacked screens and the session's auth
// check are reached through the optional hooks of
// `MainSidebarDependencies`; unset, they do nothing.
//
// Lives on the main loop. The sidebar controller shares the host; the host
// keeps the main view model (which never holds the sidebar).
//
//   MainSidebarDependencies d;
//   d.credentials = &session->credentials;
//   auto sidebar = makeMainSidebar(mainViewModel, std::move(d));
//   // sidebar->sidebar()->content(now, 0).rows: what the column lists
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/session/credentials.h"
#include "app/shell/sidebar/sidebar_controller.h"
#include "app/shell/sidebar/sidebar_host.h"
#include "app/ui/zorb_dynamic_type_size_modifier.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/ui/views/view_controller.h"

namespace zorb::shell {

class MainViewModel;
struct SidebarsManager;

struct MainSidebarDependencies {
  // The session's credentials: the sidebar lists conversations only for an
  // account's (not anonymous) credentials; none reads as signed out.
  const runtime::CurrentValuePublisher<std::optional<session::Credentials>>* credentials = nullptr;
  // Gate checks; none reads every gate as off.
  std::function<bool(const std::string&)> checkGate;
  // Required: whether the developer environment points at a custom server
  // (the developer menu's row), the session's status check with `retries`
  // backend restarts (the empty history's "Retry") and the light impact
  // haptic the sidebar's taps play. `makeMainSidebar` stops the program,
  // naming what is missing, without them.
  std::function<bool()> customEnvironmentInUse;
  std::function<void(int retries)> checkAuthStatus;
  std::function<void()> playLightImpact;
  // Optional hooks of screens the sidebar opens.
  std::function<void()> showTasks;
  std::function<void()> presentSettings;
  std::function<void()> presentDebug;
  std::function<void()> startNewAudioConversation;
  // Closes the screens stacked over the image feed (its viewers, its
  // library) as the sidebar opens a conversation.
  std::function<void()> hideImageGallery;
  // The user's text-size override, applied to the whole column; empty: the
  // system's text size.
  appui::TextSizeOverride textSize;
};

class MainSidebarHost final : public sidebar::SidebarHost {
 public:
  MainSidebarHost(std::shared_ptr<MainViewModel> mainViewModel, MainSidebarDependencies dependencies);
  ~MainSidebarHost() override;

  const runtime::CurrentValuePublisher<bool>& signedIn() const override { return signedIn_; }
  const runtime::CurrentValuePublisher<std::optional<models::UserProfile>>& userProfile() const override {
    return profile_;
  }
  runtime::Task<void> fetchUserProfile() override;
  void setLastConversationId(std::string conversationID) override;
  bool hapticFeedbackGeneral() const override;
  void playLightImpact() override;
  bool enableCharacters() const override;
  std::optional<std::string> assetBundleVersionLoaded() const override;
  std::vector<models::FriendConversation> friendsConversations() const override;
  bool friendsConversationsExpanded() const override;
  void setFriendsConversationsExpanded(bool expanded) override;
  bool customEnvironmentInUse() const override;
  bool checkGate(const std::string& gate) const override;

  const runtime::CurrentValuePublisher<appui::SidebarLayout>& isSidebarShown() const override;
  const runtime::Publisher<appui::SidebarLayout>& triggerDetentShown() const override;
  const runtime::CurrentValuePublisher<double>& sidebarShownPercent() const override;
  double sidebarWidth() const override;
  void showLayout(appui::SidebarLayout layout) override;
  void clearOverrideMainDetent() override;
  void closeSidebarSheet() override {}
  void hideImageGallery() override {
    if (deps_.hideImageGallery) deps_.hideImageGallery();
  }

  runtime::Task<void> openHistoryConversation(std::string conversationID) override;
  bool isVoicePresented() const override;
  void startNewAudioConversation() override;
  void showTasks() override;
  void presentSettings() override;
  void presentDebug() override;
  void checkAuthStatus(int retries) override;
  // The companions of the main view model's companion model, once it is
  // loaded; none before.
  std::vector<sidebar::SidebarCompanion> visibleCharacters() const override;
  bool hasAvatarViewModel() const override;
  runtime::Task<Result<void>> startCompanionCallByID(std::string avatarID,
                                                     models::CompanionPresentationSource source) override;
  runtime::Task<Result<void>> startCompanionChatByID(std::string avatarID,
                                                     models::CompanionPresentationSource source) override;
  void removeFriendConversation(std::string avatarID) override;

  runtime::Task<void> verifyAgeForCompanion() override;
  bool hasMainViewModel() const override { return true; }
  std::optional<appui::HorizontalPagerDetentID> overrideMainDetentID() const override;
  void setOverrideMainDetentID(std::optional<appui::HorizontalPagerDetentID> detent) override;
  void showLayoutWithoutAnimation(appui::SidebarLayout layout) override;
  void markPagerMovedByProgram() override;
  void setContextMenuShown(bool shown) override { contextMenuShown_.send(shown); }
  // Whether the column shows a context menu, as it last told.
  const runtime::CurrentValuePublisher<bool>& contextMenuShown() const { return contextMenuShown_; }

 private:
  std::shared_ptr<MainViewModel> main_;
  std::shared_ptr<SidebarsManager> sidebars_;
  MainSidebarDependencies deps_;
  runtime::CurrentValueSubject<bool> signedIn_{false};
  runtime::CurrentValueSubject<std::optional<models::UserProfile>> profile_{std::nullopt};
  runtime::CurrentValueSubject<bool> contextMenuShown_{false};
  runtime::Cancellable credentialsSubscription_;
  runtime::Cancellable profileSubscription_;
};

// The sidebar column's controller: a touch-passing container with the live
// column at the leading edge, as wide as the pager's sidebar page.
class SidebarViewController final : public ui::ViewController {
 public:
  SidebarViewController(runtime::MainLoop& loop, std::shared_ptr<sidebar::SidebarController> sidebar,
                        std::shared_ptr<MainSidebarHost> host, appui::TextSizeOverride textSize = {});
  std::string className() const override { return "SidebarViewController"; }
  void loadView() override;

  const std::shared_ptr<sidebar::SidebarController>& sidebar() const { return sidebar_; }

 private:
  runtime::MainLoop* loop_;
  std::shared_ptr<sidebar::SidebarController> sidebar_;
  std::shared_ptr<MainSidebarHost> host_;
  appui::TextSizeOverride textSize_;
};

// The sidebar over the main view model's store (which must exist), started:
// the main view controller's sidebar factory.
std::shared_ptr<SidebarViewController> makeMainSidebar(const std::shared_ptr<MainViewModel>& mainViewModel,
                                                       MainSidebarDependencies dependencies);

}  // namespace zorb::shell
