/*
 * Builds the page from three theme tiles and a text size slider, both backed by the user manager.
 * A choice is first stored and then sent through a subject, so listeners are told at once and
 * later reads agree. The tiles hold their selection as state and keep it in step by listening to
 * the theme subject, while the size section reads the stored override on each build and is rebuilt
 * through a counter.
 */
#include "app/shell/settings/appearance_view.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "app/chat/user/appearance_settings.h"
#include "app/shell/settings/settings_page.h"
#include "app/shell/settings/settings_row_views.h"
#include "app/ui/button_view.h"
#include "app/ui/stroke_border.h"
#include "platform/runtime/cancellable.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/declarative/slider.h"

namespace zorb::shell::settings {

namespace {

using namespace ui::nodes;
using models::ThemeMode;
using models::ZorbDynamicTypeSize;

// A size's position here is its slider position, 0 to 6. The loops, the slider's range and the
// bounds checks in this file repeat that count, so a size added here has to be added to them as
// well.
const ZorbDynamicTypeSize kSizes[] = {ZorbDynamicTypeSize::xSmall,  ZorbDynamicTypeSize::small,
                                      ZorbDynamicTypeSize::medium,  ZorbDynamicTypeSize::large,
                                      ZorbDynamicTypeSize::xLarge,  ZorbDynamicTypeSize::xxLarge,
                                      ZorbDynamicTypeSize::xxxLarge};

std::string uppercased(std::string s) {
  // The parameter is unsigned char because toupper is undefined for negative values, which a plain
  // char can hold. Conversion goes byte by byte, which suits the plain English titles passed in.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

ui::Color contrastTint() { return ui::Color::dynamic(ui::Color::gray(0, 0.5), ui::Color::white()); }

ui::Node themeTile(std::shared_ptr<chat::UserManager> userManager, ThemeMode mode, std::string icon, std::string title) {
  return Component([userManager, mode, icon, title](ui::BuildContext& ctx) {
    // Starts as false and is corrected when the tile appears; after that only the theme subject
    // changes it.
    auto isSelected = ctx.state<bool>(false);
    appui::ButtonViewOptions press;
    press.downDuration = 0.1;
    press.upDuration = 0.5;
    const bool selected = isSelected.get();
    const ui::ShapeSpec shape{ui::ShapeKind::roundedRectangle, 16, true};
    return appui::ButtonView(
               [userManager, mode] {
                 // The tile does not mark itself. Sending the mode reaches the tiles that are
                 // listening, so the tapped one turns on and the previous one off through the same
                 // path.
                 userManager->set(chat::keys::themeMode, mode);
                 userManager->updateThemeMode.send(mode);
               },
               [=](bool pressed) {
                 // The background stacks the system background over the tint: at full opacity it
                 // hides the tint on an unselected tile, at 0 it lets it show on the selected one.
                 // The press effects come last, so they fade and shrink the whole tile, border
                 // included.
                 return VStack({.spacing = 12},
                               {ImageNode(ui::Image::systemNamed(icon, 22))
                                    .fontWeight(ui::FontWeight::semibold)
                                    .foregroundColor(ui::Color::system(ui::SystemColor::label))
                                    .frame(28, 28),
                                Text(uppercased(title))
                                    .font(ui::Font::preferred(ui::TextStyle::footnote).withWeight(ui::FontWeight::medium))
                                    .foregroundColor(ui::Color::system(ui::SystemColor::label))})
                     .opacity(selected ? 1 : 0.75)
                     .padding(ui::Edge::vertical, 16)
                     .padding(ui::Edge::horizontal, 16)
                     .maxWidth()
                     .background(ZStack({ColorNode(contrastTint().opacity(0.1)),
                                         ColorNode(ui::Color::system(ui::SystemColor::systemBackground)).opacity(selected ? 0 : 1)}))
                     .clipShape(shape)
                     .overlay(appui::StrokeBorder::standard(shape))
                     .opacity(pressed ? 0.5 : 1)
                     .scaleEffect(pressed ? 0.95 : 1);
               },
               press)
        .accessibilityIdentifier(std::string("appearance.theme:") + title + (selected ? ":selected" : ""))
        .onAppear([userManager, isSelected, mode] { isSelected.set(userManager->get(chat::keys::themeMode) == mode); })
        .onReceive([userManager, isSelected, mode] {
          // The subscription sits in a shared pointer because std::function needs a copyable
          // closure. The returned function cancels it and also keeps it alive until then.
          auto sub = std::make_shared<runtime::Cancellable>(
              userManager->updateThemeMode.sink([isSelected, mode](const ThemeMode& m) { isSelected.set(m == mode); }));
          return std::function<void()>([sub] { sub->cancel(); });
        });
  });
}

}  // namespace

// An explicit choice wins over the system size. A chosen large gives 3, its position in kSizes; a
// chosen value missing from the table gives 0.
int textSizeSliderIndex(std::optional<ZorbDynamicTypeSize> chosen, ui::ContentSizeCategory system) {
  if (chosen) {
    for (int i = 0; i < 7; ++i) {
      if (kSizes[i] == *chosen) return i;
    }
    return 0;
  }
  // The cast relies on the first seven system categories standing in the same order as kSizes.
  // Values outside 0 to 6 fall back to 2, the position of medium, so the slider always gets a
  // position on its track.
  const int index = static_cast<int>(system);
  return index >= 0 && index <= 6 ? index : 2;
}

ui::Node AppearanceView(std::shared_ptr<chat::UserManager> userManager) {
  ui::Node form = Component([userManager](ui::BuildContext& ctx) {
    // The stored size is not component state, so the slider and the reset button raise this
    // counter to have the form built again.
    auto revision = ctx.state<int>(0);
    const ui::ContentSizeCategory system = ctx.traits().preferredContentSizeCategory;
    const std::optional<ZorbDynamicTypeSize> chosen = userManager->get(chat::keys::overrideDynamicTypeSize);
    ui::Binding<double> size(
        [chosen, system] { return static_cast<double>(textSizeSliderIndex(chosen, system)); },
        [userManager, revision](double v) {
          // The fraction is dropped before the check, so 3.9 selects position 3 and 6.8 still
          // selects 6, while 7 is ignored. The check must precede the table lookup, which has no
          // bounds of its own.
          const double whole = std::trunc(v);
          if (whole < 0 || whole > 6) return;
          const ZorbDynamicTypeSize s = kSizes[static_cast<int>(whole)];
          userManager->set(chat::keys::overrideDynamicTypeSize, std::optional(s));
          userManager->setOverrideDynamicTypeSize.send(s);
          revision.set(revision.get() + 1);
        });
    std::vector<ui::Node> marks;
    for (int i = 0; i < 7; ++i) {
      marks.push_back(Rectangle().fill(contrastTint().opacity(0.12)).frame(2, 12));
      // Six spacers between seven marks spread them evenly, one mark for each slider step, with
      // none outside the end marks.
      if (i < 6) marks.push_back(Spacer());
    }
    std::vector<ui::Node> fontRows = {
        Slider(size, 0, 6, {.step = 1, .identifier = "appearance.textSize"})
            .background(HStack({.spacing = 0}, std::move(marks)).padding(ui::EdgeInsets{6, 14, 6, 14}))
            .padding(ui::EdgeInsets{0, 4, 0, 4})};
    // The button exists only while an override is stored. Without one the slider already follows
    // the system size and there is nothing to reset.
    if (chosen) {
      fontRows.push_back(Button(Text("RESET TO DEFAULT")
                                    .font(ui::Font::preferred(ui::TextStyle::footnote).withWeight(ui::FontWeight::medium))
                                    .foregroundColor(ui::Color::dynamic(ui::Color::fromRGB24(0x3C4653), ui::Color::fromRGB24(0xD6DAE3)))
                                    .maxWidth(),
                                [userManager, revision] {
                                  // An empty value removes the override rather than storing a
                                  // default size. After the rebuild the slider moves to the
                                  // system's position and this button is gone.
                                  userManager->set(chat::keys::overrideDynamicTypeSize, std::nullopt);
                                  userManager->setOverrideDynamicTypeSize.send(std::nullopt);
                                  revision.set(revision.get() + 1);
                                })
                             .buttonStyle(appui::PlainButtonStyle())
                             .padding(ui::Edge::top, 12)
                             .accessibilityIdentifier("appearance.reset"));
    }
    return ScrollView(VStack({.spacing = 0},
                             {HStack({.spacing = 12},
                                     {themeTile(userManager, ThemeMode::normal, "slider.horizontal.3", "System"),
                                      themeTile(userManager, ThemeMode::light, "sun.max", "Day"),
                                      themeTile(userManager, ThemeMode::dark, "moon", "Night")})
                                  .accessibilityIdentifier("appearance.themes"),
                              Text("Font Size")
                                  .font(ui::Font::preferred(ui::TextStyle::footnote).withWeight(ui::FontWeight::medium))
                                  .foregroundColor(ui::Color::system(ui::SystemColor::label).opacity(0.5))
                                  .maxWidth()
                                  .padding(ui::EdgeInsets{24, 0, 12, 0}),
                              VStack({.spacing = 0}, std::move(fontRows))})
                          .padding(ui::EdgeInsets{8, 20, 24, 20}));
  });
  return settingsPage("Appearance", form);
}

}  // namespace zorb::shell::settings
