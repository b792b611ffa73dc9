/*
 * Runs the personality page: loads the choices, holds an unsaved draft and writes it out when Save
 * is pressed. On appearing, the view has the model read the stored switch, then starts a task that
 * fetches the Custom entry, appends the configured presets and picks the stored one. Tiles, switch
 * and text field change only the model's fields and call `changed`, which the view sets to a
 * redraw. The Save button is a separate component laid over the page; it shares the model and so
 * sees the draft as it stands. Settings are written, and the upload started, in save() alone.
 */
#include "app/shell/settings/customize_zorb_view.h"

#include <nlohmann/json.hpp>

#include "app/chat/user/chat_settings.h"
#include "app/shell/settings/settings_page.h"
#include "app/shell/settings/settings_row_views.h"
#include "app/ui/button_view.h"
#include "app/ui/view_utilities.h"
#include "platform/featureflags/dynamic_config.h"
#include "platform/featureflags/feature_flag_client.h"
#include "platform/foundation/json_text.h"
#include "platform/foundation/unicode_text.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::shell::settings {

namespace {

using namespace ui::nodes;
using models::PersonalityPreset;

// The length limit and the upload go by this id, while the editor goes by the entry's isPreset.
// The server's Custom entry must carry this id for its text to be limited and uploaded.
constexpr const char* kCustomID = "custom";

}  // namespace

CustomizeZorbModel::CustomizeZorbModel(std::shared_ptr<const CustomizeZorbServices> services) : s_(std::move(services)) {}

CustomizeZorbModel::~CustomizeZorbModel() {
  // upload_ is empty until Custom has been saved with both a backend and a loop at hand, hence the
  // test.
  if (upload_) upload_->detach();
}

void CustomizeZorbModel::appear() {
  // Reads the switch only; the page starts loadPresets() itself, as a task on the loop.
  enableCustomization = s_->userManager->get(chat::keys::enableCustomize);
  if (changed) changed();
}

runtime::Task<void> CustomizeZorbModel::loadPresets() {
  auto backend = s_->backend ? s_->backend() : nullptr;
  // Without a backend the list stays as it was; on a first visit that means no tiles and no
  // selection.
  if (!backend) co_return;
  PersonalityPreset custom = co_await backend->assistant().listSystemPrompts();
  // Custom is added unconditionally, so the list is never empty and front() below is a valid
  // fallback.
  std::vector<PersonalityPreset> all = {custom};
  if (s_->flags) {
    const auto value = foundation::orderedJson(s_->flags->getDynamicConfig("personality_presets").value);
    for (auto& p : PersonalityPreset::fromConfigValue(value)) all.push_back(std::move(p));
  }
  // Replaced in one step once the fetch is done, and before `choice` is taken: that pointer refers
  // into this vector, so changing the vector later would leave it dangling.
  presets = std::move(all);
  const auto stored = s_->userManager->get(chat::keys::customPersonalityID);
  // Stays on Custom when no id is stored, or when the stored one is no longer in the list.
  const PersonalityPreset* choice = &presets.front();
  if (stored) {
    for (const auto& p : presets) {
      if (p.personalityId == *stored) {
        choice = &p;
        break;
      }
    }
  }
  selected = *choice;
  draftInstructions = choice->prompt;
  if (changed) changed();
}

void CustomizeZorbModel::selectPreset(const PersonalityPreset& preset) {
  // Picking a tile turns customization on as well, so a choice made with the switch off takes
  // effect and is highlighted. The draft has to follow the selection, because the field shows
  // draftInstructions and not the preset's prompt.
  enableCustomization = true;
  selected = preset;
  draftInstructions = preset.prompt;
  if (changed) changed();
}

// Counts characters as a reader sees them, not bytes: an "e" followed by a combining acute accent
// is one, though it takes three bytes in UTF-8.
std::size_t CustomizeZorbModel::characterCount() const { return foundation::graphemeCount(draftInstructions); }

bool CustomizeZorbModel::customSelected() const { return selected && selected->personalityId == kCustomID; }

// Presets pass at any length, since save() does not upload their text. For Custom the limit is
// inclusive: 5000 characters pass, 5001 do not.
bool CustomizeZorbModel::isSaveAllowed() const {
  // The limit holds with the switch off too: the text is stored and uploaded either way.
  return !customSelected() || characterCount() <= characterLimit;
}

bool CustomizeZorbModel::save() {
  // Checked before the first write, so a refused save leaves the stored settings and a running
  // upload as they were.
  if (!isSaveAllowed()) {
    isShowingAlert = true;
    if (changed) changed();
    return false;
  }
  chat::UserManager& users = *s_->userManager;
  users.set(chat::keys::enableCustomize, enableCustomization);
  if (!selected) {
    users.set(chat::keys::customPersonalityID, std::nullopt);
    return true;
  }
  users.set(chat::keys::customPersonalityID, std::optional<std::string>(selected->personalityId));
  if (customSelected()) {
    users.set(chat::keys::customPersonalityPrompt, draftInstructions);
    // The earlier upload is cancelled before the next one starts, so that two saves in a row do
    // not compete over which prompt is the newest.
    if (upload_) upload_->cancel();
    upload_.reset();
    auto backend = s_->backend ? s_->backend() : nullptr;
    if (backend && s_->loop) upload_ = runtime::spawn(*s_->loop, backend->assistant().createSystemPrompt(draftInstructions));
  }
  // True means that the settings are stored, not that the upload is done: it is not awaited, and
  // its result is not reported here.
  return true;
}

namespace {

ui::Node border(ui::Node content, bool filled, ui::Color fill) {
  return content.background(RoundedRectangle(18, true).fill(filled ? fill : ui::Color::clear()))
      .overlay(RoundedRectangle(18, true).stroke(ui::Color::system(ui::SystemColor::separator), 1));
}

ui::Node tile(std::shared_ptr<CustomizeZorbModel> m, const PersonalityPreset& p) {
  // Ids are compared because `selected` is a copy, not a pointer into the list. With the switch
  // off no tile is filled, yet the selection is kept and shows again once the switch is back on.
  const bool isSelected = m->enableCustomization && m->selected && m->selected->personalityId == p.personalityId;
  ui::Node body = VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 2},
                         {Text(p.name).font(ui::Font::preferred(ui::TextStyle::subheadline).withWeight(ui::FontWeight::bold)),
                          Text(p.description)
                              .font(ui::Font::preferred(ui::TextStyle::subheadline))
                              .maxWidth(1e300, ui::Alignment::leading())})
                      .padding(16);
  // The handler holds its own copy of the preset, so it stays valid when loadPresets() replaces
  // the list.
  return Button(border(body, isSelected, ui::Color::system(ui::SystemColor::label).opacity(0.1)), [m, p] { m->selectPreset(p); })
      .buttonStyle(appui::PlainButtonStyle())
      .maxWidth()
      .accessibilityIdentifier("customize.preset:" + p.personalityId);
}

}  // namespace

ui::Node CustomizeZorbView(std::shared_ptr<CustomizeZorbModel> model) {
  ui::Node content = Component([model](ui::BuildContext& ctx) -> ui::Node {
    auto revision = ctx.state<int>(0);
    auto m = model;
    // The counter's value is not shown anywhere; changing it is what has this component built
    // again with the model's new state.
    m->changed = [revision] { revision.set(revision.get() + 1); };
    std::vector<ui::Node> pairs;
    // Takes the presets two by two. With five of them i is 0, 2 and 4; at 4 the test 5 < 5 fails
    // and the hidden twin completes the row.
    for (std::size_t i = 0; i < m->presets.size(); i += 2) {
      std::vector<ui::Node> row = {tile(m, m->presets[i])};
      // A lone last tile keeps its half: an invisible twin takes the other.
      row.push_back(i + 1 < m->presets.size() ? tile(m, m->presets[i + 1]) : tile(m, m->presets[i]).hidden());
      pairs.push_back(HStack({.alignment = ui::VerticalAlignment::top, .spacing = 12}, std::move(row)));
    }
    std::vector<ui::Node> choices = {
        VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 12},
               {Text("Presets"), VStack({.spacing = 12}, std::move(pairs))})};
    // With the switch off the tiles stay visible, only dimmed, but the instructions are left out.
    if (m->enableCustomization && m->selected) {
      const bool fixed = m->selected->isPreset;
      // Presets show their text here too, but disabled and without the fill. Each edit goes into
      // the draft and redraws, which keeps the counter current. The height is fixed at 8 * 22 =
      // 176, however short the text.
      ui::Node field = border(TextField("How should Zorb respond?",
                                        ui::Binding<std::string>([m] { return m->draftInstructions; },
                                                                 [m](const std::string& t) {
                                                                   m->draftInstructions = t;
                                                                   if (m->changed) m->changed();
                                                                 }),
                                        true)
                                  .lineLimit(8)
                                  .frame(std::nullopt, 8 * 22, ui::Alignment::topLeading())
                                  .disabled(fixed)
                                  .padding(16),
                              !fixed, ui::Color::system(ui::SystemColor::label).opacity(0.1))
                           .accessibilityIdentifier("customize.instructions");
      std::vector<ui::Node> section = {Text(fixed ? "Instructions" : "Custom Instructions"), field};
      if (!fixed) {
        const std::size_t count = m->characterCount();
        // Uses the same count and limit as isSaveAllowed(), so the colour turns where saving
        // Custom is refused: 5000/5000 is not red, 5001/5000 is.
        section.push_back(Text(std::to_string(count) + "/" + std::to_string(m->characterLimit))
                              .font(ui::Font::preferred(ui::TextStyle::footnote))
                              .foregroundColor(count > m->characterLimit ? ui::Color::system(ui::SystemColor::systemRed)
                                                                         : ui::Color::system(ui::SystemColor::secondaryLabel))
                              .accessibilityIdentifier("customize.counter"));
      }
      choices.push_back(VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 12}, std::move(section)));
    }
    ui::Node column = VStack(
        {.spacing = 28},
        {SettingsToggleView("zorb-sliders", "Enable Customization",
                            ui::Binding<bool>([m] { return m->enableCustomization; },
                                              [m](bool on) {
                                                m->enableCustomization = on;
                                                if (m->changed) m->changed();
                                              })),
         VStack({.spacing = 28}, std::move(choices)).opacity(m->enableCustomization ? 1 : 0.8)});
    // save() raises the flag, and closing the alert clears it through this setter; if it stayed
    // set, the next redraw would present the alert again.
    ui::Binding<bool> alert([m] { return m->isShowingAlert; },
                            [m](bool on) {
                              m->isShowingAlert = on;
                              if (m->changed) m->changed();
                            });
    return ScrollView(column.padding(ui::EdgeInsets{28, 20, 24, 20}))
        .alert("Custom Instructions too long.", alert, {})
        .onAppear([m] {
          m->appear();
          // The task keeps the model alive until the listing is in.
          if (auto* loop = m->loop()) {
            // The model is passed as a parameter, not captured: the coroutine's frame keeps its
            // parameters, while the captures of this temporary lambda would be gone when the task
            // resumes after its first wait.
            runtime::spawnDetached(*loop, [](std::shared_ptr<CustomizeZorbModel> held) -> runtime::Task<void> {
              co_await held->loadPresets();
            }(m));
          }
        });
  });
  ui::Node save = Component([model](ui::BuildContext& ctx) -> ui::Node {
    auto close = ctx.environment(appui::PresentationEnvironment::dismiss());
    // Closes the page only if save() accepted the text; after a refusal the page stays open with
    // the draft and the alert. `close` may be empty where nothing can be dismissed.
    return Button(Text("Save").fontWeight(ui::FontWeight::semibold), [model, close] {
             if (model->save() && close) close();
           })
        .buttonStyle(appui::PlainButtonStyle())
        .padding(ui::Edge::horizontal, 16)
        .frame(std::nullopt, 44)
        .accessibilityIdentifier("customize.save");
  });
  return settingsPage("Customize Zorb", content).overlay(save, ui::Alignment::topTrailing());
}

ui::Node CustomizeZorbView(std::shared_ptr<const CustomizeZorbServices> services) {
  return Component([services](ui::BuildContext& ctx) -> ui::Node {
    auto holder = ctx.state<std::shared_ptr<CustomizeZorbModel>>(nullptr);
    // Made on the first build and then kept in the component's state. A new model for each build
    // would lose the draft and the selection at every redraw.
    if (!holder.get()) holder.set(std::make_shared<CustomizeZorbModel>(services));
    return CustomizeZorbView(holder.get());
  });
}

}  // namespace zorb::shell::settings
