/*
 * Draws the settings list and runs what its rows do. Each build of SettingsView reads the gates
 * and stored settings into SettingsListInputs, has settingsSections choose the rows, and turns
 * each into a switch or a button. A switch write records its event, stores the value and bumps a
 * revision counter, which rebuilds the list; a push row appends to the navigation path, and
 * builtPage makes the screen for it. The closures share the context through a shared pointer, and
 * its userManager must be set before SettingsView is built, which settingsSheet checks.
 */
#include "app/shell/settings/settings_view.h"

#include "app/chat/user/kids_mode_settings.h"
#include "app/shell/settings/advanced_view.h"
#include "app/shell/settings/appearance_view.h"
#include "app/shell/settings/settings_page.h"
#include "app/shell/settings/settings_row_views.h"
#include "app/shell/settings/settings_rows.h"
#include "app/shell/settings/sounds_and_haptics_view.h"
#include "app/ui/button_view.h"
#include "app/ui/color_palette.h"
#include "app/ui/view_utilities.h"
#include "platform/foundation/json_text.h"
#include <nlohmann/json.hpp>
#include "platform/featureflags/dynamic_config.h"
#include "platform/featureflags/feature_flag_client.h"
#include "platform/runtime/cancellable.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/declarative/navigation_stack.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::shell::settings {

namespace {

using namespace ui::nodes;

bool gate(const SettingsContext& c, const std::string& name) { return c.flags && c.flags->checkGate(name); }

void recordSettingsEvent(const SettingsContext& c, const std::string& name, foundation::Json properties = foundation::Json::object()) {
  if (c.event) c.event(name, properties);
}

// Display P3 red 1.0, green 99/255, blue 8/255.
ui::Color destructiveRed() { return ui::Color(1.0, 99.0 / 255, 8.0 / 255); }

// Pages whose services were given are built here; a case that breaks goes on to the context's own
// page hook, and without that hook the result is none. The profile is used only by the edit page,
// so a caller that merely asks whether a page exists can leave it out.
std::optional<ui::Node> builtPage(const SettingsContext& c, SettingsDestination d,
                                  const std::optional<models::UserProfile>& profile = std::nullopt) {
  switch (d) {
    case SettingsDestination::appearance: return AppearanceView(c.userManager);
    case SettingsDestination::advanced: return AdvancedView(c.userManager);
    case SettingsDestination::soundsAndHaptics: return SoundsAndHapticsView(c.userManager);
    case SettingsDestination::userEdit:
      if (c.editUser) return EditUserView(c.editUser, profile);
      break;
    case SettingsDestination::deletedConversations:
      if (c.deletedConversations) return DeletedConversationsView(c.deletedConversations);
      break;
    case SettingsDestination::dataControls:
    case SettingsDestination::moreInfo:
      if (c.dataControls) return DataControlsView(c.dataControls);
      break;
    case SettingsDestination::customizeZorb:
      if (c.customizeZorb) return CustomizeZorbView(c.customizeZorb);
      break;
    case SettingsDestination::companions:
      if (c.companions) return CompanionsView(c.companions);
      break;
    case SettingsDestination::kidsMode:
      if (c.kidsMode) return KidsModeView(c.kidsMode);
      break;
    case SettingsDestination::sharedLinks:
      if (c.sharedLinks) return SharedLinksView(c.sharedLinks);
      break;
    default: break;
  }
  return c.page ? c.page(d) : std::nullopt;
}

SettingsListInputs inputsFor(const SettingsContext& c) {
  SettingsListInputs in;
  in.customizeZorbEnabled = gate(c, "customize_zorb_enabled");
  // The hook is part of the condition because the row's action later calls presentMessenger
  // without testing it.
  in.customerSupportEnabled = gate(c, "customer_support_enabled") && c.presentMessenger;
  in.reportIssueInSettingsEnabled = gate(c, "ios_report_issue_in_settings_enabled") && c.reportIssueSheet;
  in.advancedSettingsEnabled = gate(c, "advanced_settings_enabled");
  in.speechRecognitionEnabled = gate(c, "speech_recognition_enabled");
  in.avatarsEnabled = gate(c, "ios_avatars_enabled");
  if (c.flags) {
    const auto json = foundation::orderedJson(c.flags->getDynamicConfig("voice_mode_config").value);
    // A config that fails to decode leaves the field unset; one that decodes without the value
    // gives false. Both keep the Voice section out of the list.
    if (auto config = models::VoiceModeConfig::fromDynamicConfig(json, [](int, std::string_view) {})) {
      in.forceEnableVoiceMode = config->forceEnableVoiceMode.value_or(false);
    }
  }
  in.birthYear = c.userManager->knownBirthYear();
  in.birthYearMeets18 = in.birthYear && c.userManager->birthYearMeetsMinimumAge(18, *in.birthYear);
  in.kidsMode = c.userManager->get(chat::keys::enableKidsMode);
  return in;
}

// The "Enable NSFW" write: kids mode keeps it off; switching it off also
// leaves the last companion and starts a new conversation.
void setAdultContent(const SettingsContext& c, const chat::keys::BoolSetting& setting, bool on) {
  // Kids mode is checked after the write, so turning the switch on while it is active ends with
  // the setting stored as false.
  if (on) {
    c.userManager->set(setting, true);
    if (c.userManager->get(chat::keys::enableKidsMode)) c.userManager->set(setting, false);
  } else {
    // The companion is cleared before the setting is stored, and the new conversation starts only
    // after it, so that conversation begins with the setting already off.
    if (c.clearLastCompanion) c.clearLastCompanion();
    c.userManager->set(setting, false);
    if (c.startNewConversation) c.startNewConversation();
  }
  if (c.reloadImageGenerations) c.reloadImageGenerations();
}

// A switch over the row's own setting: the event first, then the write.
ui::Binding<bool> switchBinding(std::shared_ptr<const SettingsContext> c, const SettingsSwitch& s,
                                std::function<void()> changed) {
  // Both closures copy the context pointer and the switch, since the row they came from is gone
  // once the list has been built. Each read goes to the user manager, so a write that was reverted
  // shows the value really stored.
  return ui::Binding<bool>([c, s] { return c->userManager->get(*s.setting); },
                           [c, s, changed](bool v) {
                             recordSettingsEvent(*c, s.event, {{s.eventProperty, v}});
                             switch (s.effect) {
                               case SettingsSwitchEffect::none: c->userManager->set(*s.setting, v); break;
                               case SettingsSwitchEffect::adultContent: setAdultContent(*c, *s.setting, v); break;
                             }
                             changed();
                           });
}

ui::Node rowView(std::shared_ptr<const SettingsContext> c, const SettingsRow& row, std::function<void()> changed,
                 std::function<void(SettingsDestination)> push, ui::Binding<bool> issueReport,
                 std::function<void()> dismiss) {
  // Tested first because a switch row carries the push action with no destination; drawn as a
  // button, its tap would dereference an empty optional.
  if (row.switchSetting) {
    return settingsListRow(SettingsToggleView(row.icon, row.label, switchBinding(c, *row.switchSetting, std::move(changed))));
  }
  std::function<void()> action;
  // The closures keep this copy: the reference points into a section list that lives only while
  // the view is being built.
  const SettingsRow r = row;
  switch (row.action) {
    case SettingsAction::push: action = [push, r] { push(*r.destination); }; break;
    case SettingsAction::companions:
      action = [c, push, r] {
        recordSettingsEvent(*c, "settings_companions_tapped");
        push(*r.destination);
      };
      break;
    case SettingsAction::openAppSettings: action = [c] { if (c->openAppSettings) c->openAppSettings(); }; break;
    case SettingsAction::helpAndSupport: action = [c] { c->presentMessenger(); }; break;
    case SettingsAction::reportIssue: action = [issueReport] { issueReport.set(true); }; break;
    case SettingsAction::openTerms:
      // webHost has to be a bare host name, as the scheme and the path are added around it.
      action = [c] { if (c->openURL) c->openURL("https://" + c->webHost + "/legal/terms-of-service"); };
      break;
    case SettingsAction::openPrivacy:
      action = [c] { if (c->openURL) c->openURL("https://" + c->webHost + "/legal/privacy-policy"); };
      break;
    case SettingsAction::signOut:
      action = [c, dismiss] {
        if (dismiss) dismiss();
        if (c->logout) c->logout();
        recordSettingsEvent(*c, "sign_out_tapped");
      };
      break;
  }
  SettingsButtonOptions o;
  o.icon = row.icon;
  o.label = row.label;
  o.showChevron = row.showChevron;
  if (row.destructive) o.color = destructiveRed();
  o.action = action;
  return settingsListRow(SettingsButtonView(std::move(o)));
}

}  // namespace

// Builds the page and throws it away to learn whether there is one. Page builders, the context's
// page hook among them, therefore run for checks as well as for display and need to be free of
// side effects.
bool hasSettingsPage(const SettingsContext& context, SettingsDestination destination) {
  return builtPage(context, destination).has_value();
}

ui::Node SettingsView(std::shared_ptr<const SettingsContext> context) {
  return Component([context](ui::BuildContext& ctx) -> ui::Node {
    auto path = ctx.state<NavigationPath>({});
    auto profile = ctx.state<std::optional<models::UserProfile>>(std::nullopt);
    auto issueReport = ctx.state<bool>(false);
    // The number itself is never shown; changing it is what makes the component build again after
    // a switch has written to the user manager, so it must be bumped after the write.
    auto revision = ctx.state<int>(0);
    auto dismiss = ctx.environment(appui::PresentationEnvironment::dismiss());
    const SettingsContext& c = *context;
    std::function<void()> changed = [revision] { revision.set(revision.get() + 1); };
    // A row whose page this list was not given stays where it is when tapped.
    std::function<void(SettingsDestination)> push = [path, context](SettingsDestination d) {
      if (hasSettingsPage(*context, d)) path.set(path.get().appending(d));
    };

    std::vector<ui::Node> form;
    if (profile.get()) {
      // A shared empty set of services stands in when the context has none, so the header does not
      // get a null pointer; being static, it is made once and not on each build.
      static const auto kNoServices = std::make_shared<const UserProfileServices>();
      std::function<void()> edit;
      if (hasSettingsPage(c, SettingsDestination::userEdit)) edit = [push] { push(SettingsDestination::userEdit); };
      // Without an edit page the picture's tap does nothing (no picker here).
      if (!edit) edit = [] {};
      form.push_back(UserProfileView(c.profileHeader ? c.profileHeader : kNoServices, *profile.get(), false, edit)
                         .padding(ui::EdgeInsets{8, 4, 8, 4}));
    }
    for (const SettingsSection& section : settingsSections(inputsFor(c))) {
      std::vector<ui::Node> rows;
      if (!section.title.empty()) rows.push_back(SettingsHeaderView(section.title));
      for (const SettingsRow& row : section.rows) {
        rows.push_back(rowView(context, row, changed, push, issueReport.binding(), dismiss));
      }
      // Only the Sign Out section is untitled; another section with an empty title would get a
      // version footer too.
      if (section.title.empty()) rows.push_back(SettingsBuildVersionView(c.shortVersion, c.build).padding(ui::Edge::top, 16));
      form.push_back(VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 0}, std::move(rows))
                         .accessibilityIdentifier("settings.section:" + section.title));
    }
    ui::Node list = VStack({.spacing = 0},
                           {settingsTitleBar("Settings"),
                            ScrollView(ui::ScrollAxis::vertical,
                                       VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 8}, std::move(form))
                                           .padding(ui::EdgeInsets{0, 16, 24, 16}),
                                       false)});
    list = appui::toolbarDismissButton(list, appui::ToolbarPlacement::primaryAction, true);
    if (c.reportIssueSheet) {
      auto make = c.reportIssueSheet;
      ui::Binding<bool> open = issueReport.binding();
      // Gives the report its own dismiss action, which lowers only this flag and leaves the
      // settings sheet open.
      list = list.sheet(open, [make, open] {
        return make().environment(appui::PresentationEnvironment::dismiss(), std::function<void()>([open] { open.set(false); }));
      });
    }
    // One builder for the destinations: the page on top, whose dismiss
    // action leaves it through the stack.
    NavigationDestinations destinations;
    // Taken while the list is built and used in the page's identifier: after one push the path
    // holds one destination and the page is "settings.page:1".
    const std::size_t depth = path.get().size();
    std::optional<models::UserProfile> shownProfile = profile.get();
    destinations.add<SettingsDestination>([context, shownProfile, depth](const SettingsDestination& d) -> ui::Node {
      auto page = builtPage(*context, d, shownProfile);
      if (!page) return EmptyNode();
      // navigationPop is read in a component of its own because it has to come from the
      // environment inside the stack. The ctx above belongs to the list's surroundings, where
      // dismiss means closing the whole sheet; here the page's dismiss action becomes a step back
      // in the stack.
      return Component([page = *page](ui::BuildContext& inner) {
               std::function<void()> pop = inner.environment(navigationPop());
               return page.environment(appui::PresentationEnvironment::dismiss(), pop);
             })
          .id("settings.page:" + std::to_string(depth));
    });
    ui::Node shown = NavigationStack(path.binding(), list, std::move(destinations));
    return shown.background(ColorNode(ui::Color::system(ui::SystemColor::systemGroupedBackground)).ignoresSafeArea())
        .onReceive([context, profile] {
          // The returned function ends the subscription it holds. std::function needs a copyable
          // callable, and the shared pointer keeps the closure copyable whatever the subscription
          // itself allows.
          auto sub = std::make_shared<runtime::Cancellable>(context->userManager->userProfile.sink(
              [profile](const std::optional<models::UserProfile>& p) {
                if (p) profile.set(p);  // an empty value keeps the last profile
              }));
          return std::function<void()>([sub] { sub->cancel(); });
        });
  });
}

ui::Node settingsSheet(ui::Node content, ui::Binding<bool> isPresented, std::shared_ptr<const SettingsContext> context) {
  return content.sheet(isPresented, [context, isPresented] {
    // Checked when the sheet's content is built, since SettingsView uses userManager without
    // testing it.
    if (!context || !context->userManager) return EmptyNode();
    return SettingsView(context).environment(appui::PresentationEnvironment::dismiss(),
                                             std::function<void()>([isPresented] { isPresented.set(false); }));
  });
}

}  // namespace zorb::shell::settings
