/*
 * Keeps the privacy switches in step with the server and carries out the deletions behind
 * confirmation alerts. One DataControlsModel per page is shared by the view's closures and the
 * tasks they start; a task reports back by changing it and calling `changed`, which rebuilds the
 * page. A flipped switch is stored, then counted, then pushed by saveSwitches(), while
 * fetchSwitches() uses the count to tell whether its answer is out of date. An action row only
 * opens an alert; the alert's button starts the task, which can open a further alert in its place.
 */
#include "app/shell/settings/data_controls_view.h"

#include <nlohmann/json.hpp>

#include "api/backend/backend_error.h"
#include "app/shell/settings/settings_page.h"
#include "app/shell/settings/settings_row_views.h"
#include "platform/featureflags/feature_flag_client.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::shell::settings {

namespace {

using namespace ui::nodes;
using Services = std::shared_ptr<const DataControlsServices>;

// The page's state, shared by its closures and tasks; a redraw follows
// every change.
struct DataControlsModel {
  // Holds one alert at most. The alerts on the page each compare themselves with it, so a new
  // value closes one and opens another in the same redraw.
  std::optional<DataControlAlert> currentAlert;
  std::string failure;  // the text of a failed delete-all
  // Saves run one at a time; a change during a save asks for one more.
  bool saving = false;
  bool saveAgain = false;
  // Switch changes so far; a server read that a change overtook is dropped.
  int changes = 0;
  // Empty until the page is first built, hence the test before each call.
  std::function<void()> changed;

  void show(std::optional<DataControlAlert> alert) {
    currentAlert = alert;
    if (changed) changed();
  }
};

using Model = std::shared_ptr<DataControlsModel>;

void recordDataControlsEvent(const DataControlsServices& s, const std::string& name, foundation::Json properties = foundation::Json::object()) {
  if (s.event) s.event(name, properties);
}

void log(const DataControlsServices& s, const std::string& line, int level) {
  if (s.log) s.log(line, level);
}

void startControlsTask(const DataControlsServices& s, runtime::Task<void> work) {
  // Without a loop nothing is started: a flipped switch is then stored and redrawn, but not sent.
  if (s.loop) runtime::spawnDetached(*s.loop, std::move(work));
}

// Reads the server's switches into the stored settings; a missing field
// keeps the stored value, and nothing is written back.
runtime::Task<void> fetchSwitches(Services s, Model m) {
  // The coroutines here take Services and Model by value, so their frames hold shared pointers and
  // both objects outlive the page while a reply is pending.
  auto backend = s->backend ? s->backend() : nullptr;
  if (!backend) co_return;
  // Taken before the wait, to be compared after it. If the count is 2 here and the user flips a
  // switch while the request runs, it is 3 on return and the whole answer is dropped, including
  // the switches that were not touched.
  const int changesBefore = m->changes;
  auto fetched = co_await backend->settings().getUserSettings();
  if (!fetched) {
    log(*s, "Could not fetch user settings: " + backend::readableDescription(fetched.error()), 0);
    co_return;
  }
  if (m->changes != changesBefore) co_return;  // the user's newer choice stands
  s->userManager->applyUserSettings(fetched->excludeFromTraining, fetched->allowVanePersonalization,
                                    fetched->enableMemory);
  // The switches read the stored values when the page is built, so the new ones show only after a
  // rebuild.
  if (m->changed) m->changed();
}

runtime::Task<void> saveSwitches(Services s, Model m) {
  // Merges changes made during a push. If one flip starts a push and two more follow while it
  // runs, both of those only set saveAgain and return; the first task then pushes once more, so
  // three flips cost two requests.
  if (m->saving) {
    m->saveAgain = true;
    co_return;
  }
  m->saving = true;
  do {
    // Cleared before the push, not after it: a change that arrives while the push is waiting sets
    // the flag again, and clearing it afterwards would lose that change.
    m->saveAgain = false;
    co_await s->userManager->pushUserSettings();
  } while (m->saveAgain);
  // There is no wait between the last test of saveAgain and this line, so on the single main loop
  // no change can fall between them and go unsent.
  m->saving = false;
}

runtime::Task<void> deleteAll(Services s, Model m) {
  Result<void> outcome;
  // The store's callback takes precedence over the plain backend call. Both routes end in
  // `outcome`, the backend's error being converted to the common type, so the code below need not
  // know which one ran.
  if (s->deleteAllConversations) {
    runtime::Task<Result<void>> deleted = s->deleteAllConversations();
    outcome = co_await std::move(deleted);
  } else if (auto backend = s->backend ? s->backend() : nullptr) {
    auto deleted = co_await backend->conversations().softDeleteAllConversations();
    if (!deleted) outcome = backend::toError(deleted.error());
  }
  if (outcome) {
    // The hook has returned before show() redraws the page with the alert.
    if (s->conversationsDeleted) s->conversationsDeleted();
    m->show(DataControlAlert::convosDeletedConfirmation);
    co_return;
  }
  // The store's and the backend's errors carry the backend's readable
  // description.
  const std::string text = outcome.error().message();
  recordDataControlsEvent(*s, "delete_convos_error", {{"error", text}, {"deleteAll", true}});
  log(*s, "Error deleting all conversations: " + text, 2);
  // Set before show(), because the redraw that show() triggers passes this text to the alert as
  // its message.
  m->failure = text;
  m->show(DataControlAlert::deleteConvosFailed);
  // Comes last so that the failure is on screen at once, without waiting for the list to be read
  // again.
  if (s->reloadConversations) co_await s->reloadConversations();
}

runtime::Task<void> deleteAccount(Services s, Model m) {
  auto backend = s->backend ? s->backend() : nullptr;
  if (!backend) co_return;
  auto deleted = co_await backend->account().softDeleteUser();
  if (deleted) {
    // Signing out is left to this alert's Ok button, so the notice can be read while the session
    // is still open.
    m->show(DataControlAlert::accountDeletedConfirmation);
    co_return;
  }
  const std::string text = backend::readableDescription(deleted.error());
  recordDataControlsEvent(*s, "delete_account_error", {{"error", text}});
  log(*s, "Error deleting user: " + text, 0);
}

ui::Node footer(const std::string& text) {
  return Text(text)
      .font(ui::Font::preferred(ui::TextStyle::footnote))
      .foregroundColor(ui::Color::system(ui::SystemColor::secondaryLabel))
      .padding(ui::EdgeInsets{6, 4, 20, 4});
}

ui::Node controlsSection(std::vector<ui::Node> rows, std::optional<std::string> footerText, const std::string& id) {
  std::vector<ui::Node> parts;
  for (auto& r : rows) parts.push_back(settingsListRow(r));
  std::vector<ui::Node> column = {VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 0}, std::move(parts))
                                      .background(ui::Color::system(ui::SystemColor::secondarySystemGroupedBackground))
                                      .cornerRadius(10)};
  // Without a footer a spacer of 20 takes its place, the same as the footer's bottom padding, so
  // the next section keeps its distance.
  if (footerText) column.push_back(footer(*footerText));
  else column.push_back(Spacer().frame(std::nullopt, 20));
  return VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 0}, std::move(column)).accessibilityIdentifier(id);
}

}  // namespace

ui::Node DataControlsView(std::shared_ptr<const DataControlsServices> services) {
  ui::Node form = Component([services](ui::BuildContext& ctx) -> ui::Node {
    auto holder = ctx.state<std::shared_ptr<DataControlsModel>>(nullptr);
    auto revision = ctx.state<int>(0);
    // Kept in the component's state so that every rebuild finds the same model. A new one each
    // time would lose the open alert and the save flags, while running tasks went on changing the
    // old one.
    if (!holder.get()) holder.set(std::make_shared<DataControlsModel>());
    Model m = holder.get();
    m->changed = [revision] { revision.set(revision.get() + 1); };
    const DataControlsServices& s = *services;
    // Null flags read as closed gates. Capturing a reference is enough here, as gate is called
    // only while this build runs.
    auto gate = [&s](const char* name) { return s.flags && s.flags->checkGate(name); };

    // Makes the binding for one stored switch. The key is captured by reference and used long
    // after this call, so pass a setting that outlives the page, not a temporary.
    auto toggle = [services, m](const chat::keys::BoolSetting& key, bool memory) {
      return ui::Binding<bool>([services, &key] { return services->userManager->get(key); },
                               [services, m, &key, memory](bool on) {
                                 // The order matters: the value must be stored before
                                 // saveSwitches() pushes the stored settings, and the change must
                                 // be counted before a pending read can resume and overwrite it.
                                 services->userManager->set(key, on);
                                 ++m->changes;
                                 // Only the memory switch records an event; the other two pass
                                 // false for `memory`.
                                 if (memory) recordDataControlsEvent(*services, "data_controls_memory_toggled", {{"value", on}});
                                 startControlsTask(*services, saveSwitches(services, m));
                                 if (m->changed) m->changed();
                               });
    };

    std::vector<ui::Node> sections;
    // A closed gate hides the section only; the stored memory setting is neither changed nor left
    // out of the read in fetchSwitches().
    if (gate("enable_memory_toggle")) {
      sections.push_back(controlsSection(
          {SettingsToggleView("clock.arrow.trianglehead.2.counterclockwise.rotate.90", "Personalize with Memories",
                              toggle(chat::keys::enableMemory, true))},
          "Allow Zorb to remember details from your previous conversations. Tap the book icon beneath a response to "
          "select conversations for Zorb to forget. Temporary chats are never stored.",
          "data.memory"));
    }
    sections.push_back(controlsSection(
        {SettingsToggleView("plus.square.fill", "Improve the Model", toggle(chat::keys::enableImproveModel, false))},
        "By allowing your data to be used for training our models, you help enhance not only your own experience but "
        "also improve the quality of the model for all users. We take measures to ensure your privacy is protected "
        "throughout the process.",
        "data.training"));
    sections.push_back(controlsSection(
        {SettingsToggleView("Vane", "Personalize Zorb using Vane", toggle(chat::keys::enableVanePersonalization, false))},
        "Allow your Vane data to be used for personalizing and enhancing your Zorb experience.  This data includes: "
        "Vane user profile, Vane account and location information, Vane settings, Vane preferences, Vane posts "
        "viewable on your Vane account (like posts to and from public or protected accounts that you can view), your "
        "conversation history for Zorb on Vane.",
        "data.vane"));
    // Makes a row's tap handler, which does no more than open the given alert, so no deletion
    // starts from the row itself.
    auto action = [m](DataControlAlert alert) { return [m, alert] { m->show(alert); }; };
    std::vector<ui::Node> actions;
    if (gate("eu_controls_enabled")) {
      actions.push_back(SettingsButtonView({.icon = "square.and.arrow.up.fill", .label = "Export Data", .showChevron = false,
                                            .action = action(DataControlAlert::exportDataConfirmation)}));
    }
    const ui::Color red(1.0, 99.0 / 255, 8.0 / 255);
    actions.push_back(SettingsButtonView({.icon = "minus.square.fill", .label = "Delete All Conversations", .color = red,
                                          .showChevron = false, .action = action(DataControlAlert::deleteConvosConfirmation)}));
    actions.push_back(SettingsButtonView({.icon = "person.crop.circle.badge.minus", .label = "Delete Account", .color = red,
                                          .showChevron = false, .action = action(DataControlAlert::deleteAccountConfirmation)}));
    sections.push_back(controlsSection(std::move(actions), std::nullopt, "data.actions"));

    ui::Node page = ScrollView(VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 0}, std::move(sections))
                                   .padding(ui::EdgeInsets{16, 16, 24, 16}));
    // Ties one alert to currentAlert. The setter ignores true, as alerts are opened through
    // show(), and ignores a false from an alert that is no longer current: if "Deletion Complete"
    // is already set when the confirmation reports its closing, the new alert must not be cleared.
    auto shown = [m](DataControlAlert alert) {
      return ui::Binding<bool>([m, alert] { return m->currentAlert == alert; },
                               [m, alert](bool on) {
                                 if (!on && m->currentAlert == alert) m->show(std::nullopt);
                               });
    };
    using Role = ui::AlertButton::Role;
    // The alerts all hang on the same node and are told apart by their bindings. The onAppear at
    // the end starts a server read whenever the page appears.
    return page
        .alert("Confirm Conversations Deletion", shown(DataControlAlert::deleteConvosConfirmation),
               {{"Delete", Role::destructive,
                 [services, m] {
                   // Records the confirmation, not the result; a failed deletion adds
                   // delete_convos_error later.
                   recordDataControlsEvent(*services, "delete_all_convos_confirmed");
                   startControlsTask(*services, deleteAll(services, m));
                 }},
                {"Cancel", Role::cancel, {}}},
               "Are you sure you want to delete all conversations from your history? This action cannot be undone.")
        .alert("Deletion Complete", shown(DataControlAlert::convosDeletedConfirmation), {{"Ok", Role::none, {}}},
               "Your conversations have been deleted.")
        .alert("Deletion Failed", shown(DataControlAlert::deleteConvosFailed), {{"Ok", Role::none, {}}}, m->failure)
        .alert("Confirm Account Deletion", shown(DataControlAlert::deleteAccountConfirmation),
               {{"Delete", Role::destructive,
                 [services, m] {
                   // Recorded before the request starts, so the event counts confirmations
                   // whatever the server answers.
                   recordDataControlsEvent(*services, "delete_account_confirmed");
                   startControlsTask(*services, deleteAccount(services, m));
                 }},
                {"Cancel", Role::cancel, {}}},
               "Are you sure you want to delete your account? This action is permanent and cannot be undone. All your "
               "data, including profile and conversations, will be removed.")
        .alert("Deletion Scheduled", shown(DataControlAlert::accountDeletedConfirmation),
               {{"Ok", Role::none, [services] { if (services->signOut) services->signOut(); }}},
               "We have marked your account to be deleted. This action will be completed within 30 days.")
        .alert("Export Data", shown(DataControlAlert::exportDataConfirmation), {{"Ok", Role::none, {}}},
               "Exporting your data is not available in the app.")
        .onAppear([services, m] { startControlsTask(*services, fetchSwitches(services, m)); });
  });
  return settingsPage("Data Controls", form);
}

}  // namespace zorb::shell::settings
