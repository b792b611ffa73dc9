/*
 * Lets the user edit a copy of the profile and sends the differences to the backend.
 * EditUserForm::from fills the form once, the text and wheel bindings write into it, and every
 * write redraws the page so that the Save button follows hasChanges. A tap on Save first runs
 * validateNames, then spawns save, which makes up to two calls in turn and either dismisses the
 * page or raises the alert. The form keeps the original profile beside the edited values, as all
 * comparisons are made against it.
 */
#include "app/shell/settings/edit_user_view.h"

#include "app/shell/settings/settings_page.h"
#include "app/ui/button_view.h"
#include "app/ui/view_utilities.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/declarative/wheel_picker.h"

namespace zorb::shell::settings {

namespace {

using namespace ui::nodes;

// State of one showing of the page, shared by its bindings and the save task, which holds its own
// reference while it waits.
struct EditUserModel {
  EditUserForm form;
  bool isLoading = false;
  bool isErrorPresented = false;
  bool showEditBirthYear = false;
  // Both places that raise the alert write this text first, so the default is just a starting
  // value.
  std::string errorMessage = "Name cannot be empty";
  std::function<void()> changed;
};

// Sends names first, then the birth year; a failed first call skips the second. form.profile is
// not updated between them, so if only the birth year fails, the next Save sends the names again
// as well.
runtime::Task<void> save(std::shared_ptr<const EditUserServices> s, std::shared_ptr<EditUserModel> m,
                         std::function<void()> dismiss) {
  auto backend = s->backend ? s->backend() : nullptr;
  // Set and drawn before the first wait, which disables the Save button while the calls run.
  m->isLoading = true;
  if (m->changed) m->changed();
  // A missing backend counts as a failure and ends in the same alert as a refused call.
  bool ok = backend != nullptr;
  if (ok && m->form.namesChanged()) {
    // Names are compared as typed but sent trimmed: turning "Ann" into "Ann " counts as a change
    // and sends "Ann".
    auto edited = co_await backend->account().editUser(trimmedName(m->form.givenName), trimmedName(m->form.familyName));
    ok = edited.ok();
  }
  if (ok && m->form.birthYearChanged()) {
    // The dereference relies on birthYearChanged, which is false when no year is set.
    auto set = co_await backend->account().setBirthDate(*m->form.birthYear);
    ok = set.ok();
  }
  if (ok) {
    // Reached only when every call that was needed succeeded; with nothing to send it is reached
    // as well.
    if (s->refreshUserProfile) s->refreshUserProfile();
    if (dismiss) dismiss();
  } else {
    m->errorMessage = "Could not save your profile. Please try again.";
    m->isErrorPresented = true;
  }
  // Runs on both outcomes, so Save can be used again after a failure.
  m->isLoading = false;
  if (m->changed) m->changed();
}

ui::Node field(const std::string& placeholder, ui::Binding<std::string> text, const std::string& id) {
  return TextField(placeholder, text).accessibilityIdentifier(id).padding(ui::EdgeInsets{11, 16, 11, 16});
}

// Dividers go between rows only: two rows give row, divider, row, and a single row gets none. The
// title stays outside the rounded background, which covers just the inner stack.
ui::Node group(const std::string& title, std::vector<ui::Node> rows) {
  std::vector<ui::Node> inner;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    inner.push_back(rows[i]);
    if (i + 1 < rows.size()) inner.push_back(Divider().padding(ui::Edge::leading, 16));
  }
  return VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 6},
                {Text(title)
                     .font(ui::Font::preferred(ui::TextStyle::footnote).withWeight(ui::FontWeight::medium))
                     .foregroundColor(ui::Color::system(ui::SystemColor::secondaryLabel))
                     .padding(ui::Edge::leading, 4),
                 VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 0}, std::move(inner))
                     .maxWidth(1e300, ui::Alignment::leading())
                     .background(RoundedRectangle(10, true).fill(ui::Color::system(ui::SystemColor::secondarySystemGroupedBackground)))});
}

}  // namespace

// Blanks inside the name stay. For " Ann\t", first is 1 and last is 3, so substr(1, 3) gives
// "Ann"; a name of blanks alone gives the empty string.
std::string trimmedName(const std::string& name) {
  const auto first = name.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  const auto last = name.find_last_not_of(" \t");
  return name.substr(first, last - first + 1);
}

// A name the profile lacks becomes empty text in the form, while the copy in f.profile stays
// absent. namesChanged and validateNames depend on that difference.
EditUserForm EditUserForm::from(std::optional<models::UserProfile> profile) {
  EditUserForm f;
  f.profile = profile;
  if (profile) {
    f.givenName = profile->givenName.value_or("");
    f.familyName = profile->familyName.value_or("");
    if (profile->birthYear) f.birthYear = static_cast<int>(*profile->birthYear);
  }
  return f;
}

// Compares an optional with a string, and an absent optional equals no string. A profile without a
// given name therefore counts as changed from the start, even against the form's empty text.
bool EditUserForm::namesChanged() const {
  return !profile || profile->givenName != givenName || profile->familyName != familyName;
}

// With 1990 in the profile, picking 1990 again is no change and picking 1991 is one. If the
// profile has no year, any picked year counts.
bool EditUserForm::birthYearChanged() const {
  if (!birthYear) return false;  // never chosen: nothing to send
  return !profile || !profile->birthYear || *profile->birthYear != *birthYear;
}

// The member pointer lets one check serve both names. An empty entry passes against a stored empty
// text, but fails against an absent name or an absent profile, since an absent optional does not
// equal one holding text.
bool EditUserForm::validateNames() const {
  auto passes = [this](const std::string& typed, const std::optional<std::string> models::UserProfile::*member) {
    return !typed.empty() || (profile && (*profile.*member) == std::optional<std::string>(""));
  };
  return passes(familyName, &models::UserProfile::familyName) && passes(givenName, &models::UserProfile::givenName);
}

ui::Node EditUserView(std::shared_ptr<const EditUserServices> services, std::optional<models::UserProfile> profile) {
  return Component([services, profile](ui::BuildContext& ctx) -> ui::Node {
    auto holder = ctx.state<std::shared_ptr<EditUserModel>>(nullptr);
    auto revision = ctx.state<int>(0);
    // The form is filled from `profile` on the first build only; filling it on each redraw would
    // wipe out what the user has typed.
    if (!holder.get()) {
      auto m = std::make_shared<EditUserModel>();
      m->form = EditUserForm::from(profile);
      holder.set(m);
    }
    std::shared_ptr<EditUserModel> m = holder.get();
    m->changed = [revision] { revision.set(revision.get() + 1); };
    auto dismiss = ctx.environment(appui::PresentationEnvironment::dismiss());
    // Makes the binding for either name field. It redraws on every edit, because the Save button's
    // state is worked out anew in each build.
    auto text = [m](std::string EditUserForm::*member) {
      return ui::Binding<std::string>([m, member] { return m->form.*member; },
                                      [m, member](std::string v) {
                                        m->form.*member = std::move(v);
                                        if (m->changed) m->changed();
                                      });
    };
    // The wheel works with row numbers, so years are shifted by `first`. With currentYear 2025,
    // first is 1905 and there are 121 rows; 1990 is row 85, and picking row 85 stores 1905 + 85 =
    // 1990.
    const int first = services->currentYear - 120;
    std::vector<std::string> years;
    for (int y = first; y <= services->currentYear; ++y) years.push_back(std::to_string(y));
    // With no year chosen the wheel rests on the current year's row, but reading does not store
    // it: birthYear stays empty, and nothing is sent, until the user picks a row.
    ui::Binding<int> year([m, services, first] { return m->form.birthYear.value_or(services->currentYear) - first; },
                          [m, first](int i) {
                            m->form.birthYear = first + i;
                            if (m->changed) m->changed();
                          });

    const bool changes = m->form.hasChanges();
    ui::Node saveButton = Button(Text("Save")
                                     .fontWeight(ui::FontWeight::semibold)
                                     .foregroundColor(ui::Color::system(ui::SystemColor::label))
                                     .opacity(changes ? 1 : 0.5),
                                 [services, m, dismiss] {
                                   // Checked before the task is spawned, so a refused form makes
                                   // no call and does not touch isLoading.
                                   if (!m->form.validateNames()) {
                                     m->errorMessage = "Name cannot be empty";
                                     m->isErrorPresented = true;
                                     if (m->changed) m->changed();
                                     return;
                                   }
                                   if (services->loop) runtime::spawnDetached(*services->loop, save(services, m, dismiss));
                                 })
                              .buttonStyle(appui::PlainButtonStyle())
                              .disabled(!changes || m->isLoading)
                              .frame(std::nullopt, 44)
                              .padding(ui::Edge::trailing, 16)
                              .accessibilityIdentifier("editUser.save");
    std::vector<ui::Node> parts;
    // Without a profile the page shows no fields. hasChanges is then true, so Save can still be
    // tapped, and validateNames answers with the empty-name alert.
    if (m->form.profile) {
      std::vector<ui::Node> birth = {Button(Text("Edit Birth Year").foregroundColor(ui::Color::system(ui::SystemColor::link)),
                                            [m] {
                                              // The redraw is requested inside the animation
                                              // block, so that the wheel's scale transition is
                                              // animated when it comes and goes.
                                              ui::withAnimation(ui::Animation::defaultAnimation(), [&] {
                                                m->showEditBirthYear = !m->showEditBirthYear;
                                                if (m->changed) m->changed();
                                              });
                                            })
                                         .buttonStyle(appui::PlainButtonStyle())
                                         .padding(ui::EdgeInsets{11, 16, 11, 16})
                                         .accessibilityIdentifier("editUser.editBirthYear")};
      if (m->showEditBirthYear) {
        birth.push_back(WheelPicker("", year, years).transition(ui::AnyTransition::scale()).accessibilityIdentifier("editUser.years"));
      }
      parts = {group("Name", {field("First name", text(&EditUserForm::givenName), "editUser.givenName"),
                              field("Last name", text(&EditUserForm::familyName), "editUser.familyName")}),
               group("Birth Year", std::move(birth))};
    }
    ui::Node form = ScrollView(VStack({.spacing = 20}, std::move(parts)).padding(ui::EdgeInsets{8, 20, 24, 20}));
    return settingsPage("Edit profile", form)
        .overlay(saveButton, ui::Alignment::topTrailing())
        .alert("Edit profile", ui::Binding<bool>([m] { return m->isErrorPresented; },
                                                 [m](bool v) {
                                                   // The "Ok" button has no action of its own, so this
                                                   // write is what lowers the flag when the alert
                                                   // closes.
                                                   m->isErrorPresented = v;
                                                   if (m->changed) m->changed();
                                                 }),
               {{"Ok", ui::AlertButton::Role::none, {}}}, m->errorMessage);
  });
}

}  // namespace zorb::shell::settings
