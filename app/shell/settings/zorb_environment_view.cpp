#include "app/shell/settings/zorb_environment_view.h"

#include <cctype>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <utility>

#include "app/shell/settings/settings_page.h"
#include "app/ui/view_utilities.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::shell::settings {

namespace {

using namespace ui::nodes;
using Values = ZorbEnvironmentValues;
using Env = std::shared_ptr<ZorbEnvironment>;
using EnvironmentServices = std::shared_ptr<const ZorbEnvironmentViewServices>;

void say(const EnvironmentServices& services, std::string_view line) {
  if (services && services->print) services->print(line);
}

std::string upperCased(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

ui::Font footnote() { return ui::Font::preferred(ui::TextStyle::footnote); }

ui::Node headerTitle(const std::string& title) {
  return Text(upperCased(title))
      .font(footnote().withWeight(ui::FontWeight::medium))
      .opacity(0.5)
      .accessibilityIdentifier("environment.header:" + title);
}

ui::Node toggleButton(bool isSelected, const std::string& title, std::function<void()> action) {
  const ui::Color idle = ui::Color::dynamic(ui::Color::black().opacity(0.5), ui::Color::white()).opacity(0.1);
  ui::Node label = Text(title)
                       .font(ui::Font::preferred(ui::TextStyle::callout).withWeight(ui::FontWeight::medium))
                       .foregroundColor(isSelected ? ui::Color::white() : ui::Color::system(ui::SystemColor::label))
                       .padding(ui::EdgeInsets{9, 16, 9, 16})
                       .maxWidth()
                       .background(RoundedRectangle(12, true).fill(
                           isSelected ? ui::Color::system(ui::SystemColor::systemBlue) : idle));
  return Button(label, std::move(action))
      .accessibilityIdentifier(std::string("environment.preset:") + title + (isSelected ? ":selected" : ""));
}

ui::Node actionsView(ZorbEnvironmentMode mode, std::function<void()> setToProd, std::function<void()> setToStaging) {
  return HStack({.alignment = ui::VerticalAlignment::center, .spacing = 6},
                {toggleButton(mode == ZorbEnvironmentMode::prod, "Prod", std::move(setToProd)),
                 toggleButton(mode == ZorbEnvironmentMode::staging, "Staging", std::move(setToStaging))});
}

ui::Node sectionHeader(const std::string& title, std::optional<ui::Node> actions) {
  std::vector<ui::Node> parts{headerTitle(title)};
  if (actions) parts.push_back(actions->padding(ui::EdgeInsets{0, -19, 0, -19}));
  return VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 5}, std::move(parts))
      .padding(ui::EdgeInsets{0, 20, 0, 20});
}

// A grouped section: the header above a rounded card of rows.
ui::Node environmentSection(std::optional<ui::Node> header, std::vector<ui::Node> rows, const std::string& id) {
  std::vector<ui::Node> card;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) card.push_back(Divider().padding(ui::Edge::leading, 16));
    card.push_back(rows[i].padding(ui::EdgeInsets{0, 16, 0, 16}).frame(std::nullopt, 44));
  }
  std::vector<ui::Node> parts;
  if (header) parts.push_back(*header);
  parts.push_back(VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 0}, std::move(card))
                      .background(RoundedRectangle(10, true).fill(
                          ui::Color::system(ui::SystemColor::secondarySystemGroupedBackground))));
  return VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 6}, std::move(parts))
      .accessibilityIdentifier("environment.section:" + id);
}

// One field: a tap opens an alert with the value in a text field. An
// optional field shows "nil" when absent and offers "Remove".
ui::Node keyValueRow(std::string title, std::function<std::optional<std::string>()> get,
                     std::function<void(std::optional<std::string>)> set, bool optional) {
  return Component([title, get, set, optional](ui::BuildContext& ctx) -> ui::Node {
    auto text = ctx.state<std::string>(std::string());
    auto isPresented = ctx.state<bool>(false);
    const std::optional<std::string> value = get();
    ui::Node shown = value ? Text(*value) : Text("nil").opacity(0.5);
    ui::Node label = HStack({.alignment = ui::VerticalAlignment::center},
                            {Text(title)
                                 .font(footnote().withWeight(ui::FontWeight::semibold).withDesign(ui::FontDesign::monospaced))
                                 // A key is one identifier: it keeps its width on one line and
                                 // the value beside it gives way (it truncates).
                                 .fixedSize(true, false)
                                 .maxWidth(1e300, ui::Alignment::leading()),
                             shown.lineLimit(1).accessibilityIdentifier("environment.value:" + title)})
                         .font(footnote())
                         .foregroundColor(ui::Color::system(ui::SystemColor::label));
    std::vector<ui::AlertButton> buttons{{"Cancel", ui::AlertButton::Role::cancel, [] {}}};
    if (optional) buttons.push_back({"Remove", ui::AlertButton::Role::none, [set] { set(std::nullopt); }});
    buttons.push_back({"Save", ui::AlertButton::Role::none, [set, text] { set(text.get()); }});
    return Button(label, [isPresented] { isPresented.set(true); })
        .alert(title, isPresented.binding(), "Value", text.binding(), std::move(buttons))
        .onAppear([text, get, optional] {
          const auto now = get();
          if (now || !optional) text.set(now.value_or(""));
        })
        .onChange(value,
                  std::function<void(const std::optional<std::string>&, const std::optional<std::string>&)>(
                      [text](const std::optional<std::string>&, const std::optional<std::string>& next) {
                        text.set(next.value_or(""));
                      }))
        .accessibilityIdentifier("environment.row:" + title);
  });
}

// Writes one edit: a whole new record, unless its origins may not be used.
void assign(const Env& environment, const EnvironmentServices& services, Values next) {
  if (auto problem = next.originProblem()) {
    say(services, "[Zorb Environment] refused: " + *problem);
    return;
  }
  environment->setValues(std::move(next));
}

ui::Node mainRow(const Env& environment, const EnvironmentServices& services, const char* title,
                 std::string Values::Main::*field) {
  return keyValueRow(
      title, [environment, field] { return std::optional<std::string>(environment->values.value().main.*field); },
      [environment, services, field](std::optional<std::string> value) {
        Values next = environment->values.value();
        next.main.*field = value.value_or("");
        assign(environment, services, std::move(next));
      },
      false);
}

ui::Node voiceRow(const Env& environment, const EnvironmentServices& services, const char* title,
                  std::optional<std::string> Values::Voice::*field) {
  return keyValueRow(
      title, [environment, field] { return environment->values.value().voice.*field; },
      [environment, services, field](std::optional<std::string> value) {
        Values next = environment->values.value();
        next.voice.*field = std::move(value);
        assign(environment, services, std::move(next));
      },
      true);
}

ui::Node globalActions(const Env& environment, const EnvironmentServices& services) {
  std::vector<ui::Node> rows;
  auto rowLabel = [](const std::string& title) {
    return Text(title).foregroundColor(ui::Color::system(ui::SystemColor::systemBlue)).maxWidth(1e300, ui::Alignment::leading());
  };
  rows.push_back(Button(rowLabel("Load from txt"),
                        [environment, services] {
                          if (!services || !services->pickTextFile) {
                            say(services, "File importer error: no file importer");
                            return;
                          }
                          services->pickTextFile([environment, services](Result<std::vector<std::filesystem::path>> picked) {
                            if (!picked) {
                              say(services, "File importer error: " + picked.error().describe());
                              return;
                            }
                            if (picked->empty()) return;
                            if (auto loaded = environment->load(picked->front()); !loaded) {
                              say(services, "Failed to load from file: " + loaded.error().describe());
                            }
                          });
                        })
                     .accessibilityIdentifier("environment.load"));
  if (auto path = environment->file.value()) {
    rows.push_back(Button(rowLabel("Export to txt"),
                          [services, path = *path] {
                            if (services && services->shareFile) services->shareFile(path);
                          })
                       .accessibilityIdentifier("environment.export"));
  }
  rows.push_back(Button(rowLabel("Restart app"),
                        [services] {
                          if (services && services->restart) services->restart();
                        })
                     .accessibilityIdentifier("environment.restart"));
  return environmentSection(std::nullopt, std::move(rows), "actions");
}

ui::Node environmentSections(const Env& environment, const EnvironmentServices& services) {
  std::vector<ui::Node> sections;
  ui::Binding<bool> custom([environment] { return environment->file.value().has_value(); },
                           [environment](bool on) {
                             if (on == environment->file.value().has_value()) return;
                             if (on) {
                               environment->createStorageFile();
                             } else {
                               environment->removeStorageFile();
                             }
                           });
  sections.push_back(environmentSection(std::nullopt,
                             {Toggle("Custom Environment", custom).accessibilityIdentifier("environment.custom")},
                             "custom"));
  if (environment->file.value()) {
    std::vector<ui::Node> main;
    main.push_back(mainRow(environment, services, "host", &Values::Main::host));
    main.push_back(mainRow(environment, services, "port", &Values::Main::port));
    main.push_back(mainRow(environment, services, "accountsHost", &Values::Main::accountsHost));
    main.push_back(mainRow(environment, services, "assetsServer", &Values::Main::assetsServer));
    main.push_back(mainRow(environment, services, "lumoraWebsocketURLNew", &Values::Main::lumoraWebsocketURLNew));
    main.push_back(mainRow(environment, services, "liveKitURL", &Values::Main::liveKitURL));
    main.push_back(mainRow(environment, services, "liveKitTokenURL", &Values::Main::liveKitTokenURL));
    sections.push_back(environmentSection(sectionHeader("Main", actionsView(
                                                         environment->mainMode(), [environment] { environment->setMainToProd(); },
                                                         [environment] { environment->setMainToStaging(); })),
                               std::move(main), "Main"));

    // The voice key lives in the keychain; the file never holds it.
    ui::Node apiKey = keyValueRow(
        "api_key", [environment] { return environment->values.value().apiKeys.voice; },
        [environment](std::optional<std::string> value) { environment->setVoiceKey(std::move(value)); }, true);
    sections.push_back(environmentSection(sectionHeader("API Keys", std::nullopt), {apiKey}, "API Keys"));

    using V = Values::Voice;
    const std::pair<const char*, std::optional<std::string> V::*> voiceFields[] = {
        {"env", &V::env}, {"staging", &V::staging}, {"devbox", &V::devbox}, {"local", &V::local},
        {"ip", &V::ip},   {"api", &V::api},         {"eu", &V::eu},         {"stt", &V::stt},
        {"max", &V::max}, {"demo", &V::demo}};
    std::vector<ui::Node> voice;
    for (const auto& [title, field] : voiceFields) voice.push_back(voiceRow(environment, services, title, field));
    sections.push_back(environmentSection(sectionHeader("Voice", actionsView(
                                                          environment->voiceMode(), [environment] { environment->setVoiceToProd(); },
                                                          [environment] { environment->setVoiceToStaging(); })),
                               std::move(voice), "Voice"));
    sections.push_back(globalActions(environment, services));
  }
  return VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 24}, std::move(sections));
}

}  // namespace

ui::Node ZorbEnvironmentView(std::shared_ptr<ZorbEnvironment> environment,
                             std::shared_ptr<const ZorbEnvironmentViewServices> services) {
  return Component([environment, services](ui::BuildContext& ctx) -> ui::Node {
    auto revision = ctx.state<int>(0);
    if (!environment) return EmptyNode();
    return environmentSections(environment, services)
        .id("environment:" + std::to_string(revision.get()))
        .onReceive([environment, revision] {
          // Every published change redraws the sections (and asks for the
          // modes again); the subjects' first, current values are skipped.
          auto bump = [revision] { revision.set(revision.get() + 1); };
          auto first = std::make_shared<int>(0);
          auto values = std::make_shared<runtime::Cancellable>(environment->values.sink([bump, first](const Values&) {
            if ((*first & 1) == 0) {
              *first |= 1;
              return;
            }
            bump();
          }));
          auto file = std::make_shared<runtime::Cancellable>(
              environment->file.sink([bump, first](const std::optional<std::filesystem::path>&) {
                if ((*first & 2) == 0) {
                  *first |= 2;
                  return;
                }
                bump();
              }));
          return std::function<void()>([values, file] {
            values->cancel();
            file->cancel();
          });
        });
  });
}

ui::Node DebugView(std::shared_ptr<ZorbEnvironment> environment,
                   std::shared_ptr<const ZorbEnvironmentViewServices> services) {
  ui::Node list = VStack({.spacing = 0},
                         {settingsTitleBar("Debug"),
                          ScrollView(ui::ScrollAxis::vertical,
                                     ZorbEnvironmentView(std::move(environment), std::move(services))
                                         .padding(ui::EdgeInsets{8, 16, 24, 16}),
                                     false)})
                      .background(ColorNode(ui::Color::system(ui::SystemColor::systemGroupedBackground)).ignoresSafeArea());
  return appui::toolbarDismissButton(list, appui::ToolbarPlacement::primaryAction, true)
      .accessibilityIdentifier("debug.sheet");
}

std::shared_ptr<const ZorbEnvironmentViewServices> processEnvironmentViewServices(
    std::function<void(const std::filesystem::path&)> shareFile) {
  auto services = std::make_shared<ZorbEnvironmentViewServices>();
  services->shareFile = std::move(shareFile);
  services->restart = [] { std::exit(-1); };
  services->print = [](std::string_view line) { std::cerr << line << '\n' << std::flush; };
  return services;
}

}  // namespace zorb::shell::settings
