// RecordingSidebarHost: a small in-memory SidebarHost that keeps its
// settings in fields, drives the sidebars manager's subjects from the
// caller, and records every request the sidebar makes of the main screen
// (as short lines such as "showLayout none" or "open c-12"). The tests, the
// screen gallery and the command line's sidebar listing use it.
//
// Main loop only.
//
//   auto host = std::make_shared<RecordingSidebarHost>();
//   host->signedInSubject.send(true);
//   controller->openConversation(row);
//   EXPECT_EQ(host->calls.back(), "open c-12");
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/sidebar/sidebar_host.h"

namespace zorb::sidebar {

// Queries answer straight from the public fields, so a value the caller changes is what the next
// query returns. Commands record themselves, and some also act: `fetchUserProfile` may publish a
// profile, `showLayout` sends on `detentRequests`, and `setOverrideMainDetentID` keeps its
// argument. Two commands never add a line to `calls`: `playLightImpact` counts in `impacts`, and
// `setFriendsConversationsExpanded` writes `expandedStored`.
class RecordingSidebarHost : public SidebarHost {
 public:
  runtime::CurrentValueSubject<bool> signedInSubject{true};
  runtime::CurrentValueSubject<std::optional<models::UserProfile>> profileSubject{std::nullopt};
  // The caller moves this value; `showLayout` does not. After a recorded "showLayout none" the
  // layout published here is still the one last sent, so a test that needs the sidebar open or
  // closed sends that itself.
  runtime::CurrentValueSubject<appui::SidebarLayout> sidebarShown{appui::SidebarLayout::none};
  runtime::PassthroughSubject<appui::SidebarLayout> detentRequests;
  runtime::CurrentValueSubject<double> shownPercent{0.0};
  double width = 320;
  bool haptics = true;
  bool characters = false;
  std::optional<std::string> assetBundle;
  std::vector<models::FriendConversation> friends;
  // Empty until a choice is stored, which lets a test tell a stored choice from the default; the
  // getter reads empty as expanded.
  std::optional<bool> expandedStored;
  bool customEnvironment = false;
  std::map<std::string, bool> gates;
  bool voicePresented = false;
  bool avatarModel = false;
  std::vector<SidebarCompanion> characterList;
  // What `fetchUserProfile` delivers. While it is empty the fetch is recorded but publishes
  // nothing, so `profileSubject` keeps its value.
  std::optional<models::UserProfile> fetchedProfile;
  // The companion model and the companion sessions.
  std::optional<std::string> loadingFromDeepLink;
  bool loadingAllResources = false;
  runtime::PassthroughSubject<double> resourceProgress;
  bool companionSessionsFail = false;
  // The pager and the keyboard.
  bool mainViewModel = true;
  std::optional<appui::HorizontalPagerDetentID> overrideDetent;
  runtime::CurrentValueSubject<bool> otherKeyboard{false};
  double keyboardInset = 0;
  std::vector<std::string> calls;
  int impacts = 0;

  const runtime::CurrentValuePublisher<bool>& signedIn() const override { return signedInSubject; }
  const runtime::CurrentValuePublisher<std::optional<models::UserProfile>>& userProfile() const override {
    return profileSubject;
  }
  runtime::Task<void> fetchUserProfile() override {
    calls.push_back("fetchUserProfile");
    if (fetchedProfile) profileSubject.send(fetchedProfile);
    co_return;
  }
  void setLastConversationId(std::string conversationID) override { calls.push_back("last " + conversationID); }
  bool hapticFeedbackGeneral() const override { return haptics; }
  // Counts regardless of `haptics`, so an unchanged count with `haptics` off shows that the caller
  // asked for the setting first.
  void playLightImpact() override { ++impacts; }
  bool enableCharacters() const override { return characters; }
  std::optional<std::string> assetBundleVersionLoaded() const override { return assetBundle; }
  std::vector<models::FriendConversation> friendsConversations() const override { return friends; }
  bool friendsConversationsExpanded() const override { return expandedStored.value_or(true); }
  void setFriendsConversationsExpanded(bool expanded) override { expandedStored = expanded; }
  bool customEnvironmentInUse() const override { return customEnvironment; }
  // A gate missing from the map reads as off, the same as one stored false. `find` is used because
  // `operator[]` would insert the name and cannot be called in a const method.
  bool checkGate(const std::string& gate) const override {
    auto it = gates.find(gate);
    return it != gates.end() && it->second;
  }

  const runtime::CurrentValuePublisher<appui::SidebarLayout>& isSidebarShown() const override { return sidebarShown; }
  const runtime::Publisher<appui::SidebarLayout>& triggerDetentShown() const override { return detentRequests; }
  const runtime::CurrentValuePublisher<double>& sidebarShownPercent() const override { return shownPercent; }
  double sidebarWidth() const override { return width; }
  // Plays the main screen's reply as well: the request is recorded, then sent to the subscribers
  // of `triggerDetentShown`. Lines those subscribers cause therefore come after this one.
  void showLayout(appui::SidebarLayout layout) override {
    calls.push_back(std::string("showLayout ") + layoutName(layout));
    detentRequests.send(layout);
  }
  void clearOverrideMainDetent() override { calls.push_back("clearOverride"); }
  void closeSidebarSheet() override { calls.push_back("closeSheet"); }
  void hideImageGallery() override { calls.push_back("hideGallery"); }

  // A cancelled opening opens nothing, as the main screen's switch does.
  runtime::Task<void> openHistoryConversation(std::string conversationID) override {
    // Asked before the line is added, so when a second opening cancels the first, `calls` holds
    // just the second: opening c-1 and at once c-2 leaves "open c-2".
    const bool cancelled = co_await runtime::isCancelled();
    if (!cancelled) calls.push_back("open " + conversationID);
    co_return;
  }
  bool isVoicePresented() const override { return voicePresented; }
  void startNewAudioConversation() override { calls.push_back("newAudio"); }
  void showTasks() override { calls.push_back("showTasks"); }
  void presentSettings() override { calls.push_back("settings"); }
  void presentDebug() override { calls.push_back("debug"); }
  void checkAuthStatus(int retries) override { calls.push_back("checkAuthStatus " + std::to_string(retries)); }
  std::vector<SidebarCompanion> visibleCharacters() const override { return characterList; }
  bool hasAvatarViewModel() const override { return avatarModel; }

  std::optional<std::string> companionLoadingFromDeepLink() const override { return loadingFromDeepLink; }
  bool companionLoadingAllRequiredResources() const override { return loadingAllResources; }
  const runtime::Publisher<double>& companionResourceProgress() const override { return resourceProgress; }
  // Recorded before the outcome is decided, so a failed start also leaves its line, such as "call
  // ani sidebar". The failure comes back through the `Result`; nothing is thrown.
  runtime::Task<Result<void>> startCompanionCallByID(std::string avatarID, models::CompanionPresentationSource source) override {
    calls.push_back("call " + avatarID + " " + std::string(models::rawValue(source)));
    if (companionSessionsFail) co_return Error("companions", "did not start");
    co_return Result<void>();
  }
  runtime::Task<Result<void>> startCompanionChatByID(std::string avatarID, models::CompanionPresentationSource source) override {
    calls.push_back("chat " + avatarID + " " + std::string(models::rawValue(source)));
    if (companionSessionsFail) co_return Error("companions", "did not start");
    co_return Result<void>();
  }
  // Leaves `friends` as it is, so the companion stays in the list until the caller takes it out.
  void removeFriendConversation(std::string avatarID) override { calls.push_back("erase " + avatarID); }
  runtime::Task<void> verifyAgeForCompanion() override {
    calls.push_back("verifyAge");
    co_return;
  }
  bool hasMainViewModel() const override { return mainViewModel; }
  std::optional<appui::HorizontalPagerDetentID> overrideMainDetentID() const override { return overrideDetent; }
  void setOverrideMainDetentID(std::optional<appui::HorizontalPagerDetentID> detent) override {
    overrideDetent = detent;
    calls.push_back(std::string("override ") + (detent ? std::string(appui::caseName(*detent)) : "none"));
  }
  // Sends nothing on `detentRequests`, unlike `showLayout`, and its own word in the line keeps the
  // two apart in a test's expected order.
  void showLayoutWithoutAnimation(appui::SidebarLayout layout) override {
    calls.push_back(std::string("showLayoutNow ") + layoutName(layout));
  }
  void markPagerMovedByProgram() override { calls.push_back("movedByProgram"); }
  const runtime::CurrentValuePublisher<bool>& keyboardPresentedByOtherKeyboard() const override { return otherKeyboard; }
  double keyboardAdditionalBottomInset() const override { return keyboardInset; }

  // Without a default case, compilers that check switches over enums can point out a layout added
  // later. The "?" covers a value outside the named ones.
  static const char* layoutName(appui::SidebarLayout layout) {
    switch (layout) {
      case appui::SidebarLayout::none: return "none";
      case appui::SidebarLayout::left: return "left";
      case appui::SidebarLayout::lumora: return "lumora";
      case appui::SidebarLayout::companions: return "companions";
    }
    return "?";
  }
};

}  // namespace zorb::sidebar
