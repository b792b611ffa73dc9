// SettingsView: the settings sheet's root: a navigation stack whose root is
// the settings list (profile header, General, Voice, Data & Information,
// Sign Out with the version footer) and whose pushed screens are the
// settings pages. Rows push a SettingsDestination; a destination whose page
// the context cannot build has no row, so every row leads somewhere.
//
// settingsSheet is what the sidebar applies to its content: it presents the
// list as a sheet while `isPresented` is true, and nothing inside while no
// user manager exists yet.
//
// Declarative nodes; built and run on the main loop. Switches write the
// user manager's stored settings directly.
//
//   Node bar = settingsSheet(sidebarBottomBar, showSettings.binding(), context);
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/chat/user/user_manager.h"
#include "app/shell/settings/companions_view.h"
#include "app/shell/settings/customize_zorb_view.h"
#include "app/shell/settings/data_controls_view.h"
#include "app/shell/settings/deleted_conversations_view.h"
#include "app/shell/settings/edit_user_view.h"
#include "app/shell/settings/kids_mode_view.h"
#include "app/shell/settings/settings_destination.h"
#include "app/shell/settings/shared_links_view.h"
#include "app/shell/settings/user_profile_view.h"
#include "platform/featureflags/feature_flag_fwd.h"
#include "platform/foundation/json_fwd.h"
#include "platform/ui/declarative/node.h"

namespace zorb::shell::settings {

struct SettingsContext {
  // The app-wide user manager; none: the sheet shows nothing.
  std::shared_ptr<chat::UserManager> userManager;
  const featureflags::FeatureFlagClient* flags = nullptr;
  // One analytics event with its properties, sent to every destination.
  std::function<void(const std::string& name, const foundation::Json& properties)> event;
  // The main screen's hooks: forget the last companion (forced), start a
  // new empty conversation, reload the generated media.
  std::function<void()> clearLastCompanion;
  std::function<void()> startNewConversation;
  std::function<void()> reloadImageGenerations;
  // Signs the session out (started after the sheet closes).
  std::function<void()> logout;
  std::function<void(const std::string& url)> openURL;
  // The app's page in the system settings; the customer messenger.
  std::function<void()> openAppSettings;
  std::function<void()> presentMessenger;
  // The issue-report sheet ("Report an Issue"); the row is left out without it.
  std::function<ui::Node()> reportIssueSheet;
  // The maker's web host of the legal pages.
  std::string webHost = "zorb.ai";
  std::string shortVersion;
  std::string build;
  // What the "Recently Deleted" page calls; none: no such page.
  std::shared_ptr<const DeletedConversationsServices> deletedConversations;
  // What the "Edit profile" page calls; none: no such page.
  std::shared_ptr<const EditUserServices> editUser;
  // What the profile header calls (the Vane link, analytics); none: a
  // header that only opens the edit-profile page.
  std::shared_ptr<const UserProfileServices> profileHeader;
  // What the "Customize Zorb" page calls; none: no such page.
  std::shared_ptr<const CustomizeZorbServices> customizeZorb;
  // What the "Companions" page calls; none: no such page.
  std::shared_ptr<const CompanionsServices> companions;
  // What the "Data Controls" page calls; none: no such page.
  std::shared_ptr<const DataControlsServices> dataControls;
  // What the "Kids Mode" page calls; none: no such page.
  std::shared_ptr<const KidsModeServices> kidsMode;
  // What the "Shared Conversations" page calls; none: no such page.
  std::shared_ptr<const SharedLinksServices> sharedLinks;
  // Pages built outside this folder, by destination; none: no such page.
  std::function<std::optional<ui::Node>(SettingsDestination)> page;
};

ui::Node SettingsView(std::shared_ptr<const SettingsContext> context);
ui::Node settingsSheet(ui::Node content, ui::Binding<bool> isPresented, std::shared_ptr<const SettingsContext> context);

// Whether the list offers a row that pushes `destination`.
bool hasSettingsPage(const SettingsContext& context, SettingsDestination destination);

}  // namespace zorb::shell::settings
