/*
 * Builds sample pages that show the app's shared views, symbols, assets and text side by side,
 * outside the screens that normally use them. uiSampleScreens hands out the page builders by name.
 * Most pages are put together from reviewSection blocks stacked by reviewPage, and the two
 * catalogue pages also lay their entries out with labelled and galleryGrid. The attachments page
 * needs a composer in its environment, which GalleryComposer provides. Apart from the attachment
 * tiles, the buttons and menu rows here carry empty actions, so pressing them changes nothing.
 */
#include "app/ui/ui_gallery_screens.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "app/ui/attachment_composer.h"
#include "app/ui/button_view.h"
#include "app/ui/card_view.h"
#include "app/ui/color_palette.h"
#include "app/ui/control_menu_button.h"
#include "app/ui/main_animated_gradient_background.h"
#include "app/ui/resizable_text_field_model.h"
#include "app/ui/show_after_delay.h"
#include "app/ui/small_shared_views.h"
#include "app/ui/stroke_border.h"
#include "app/ui/template_attachment_views.h"
#include "platform/runtime/clock.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/drawing/asset_placeholders.h"
#include "platform/ui/drawing/symbol_catalog.h"

namespace zorb::appui {

using namespace ui::nodes;

ui::Node reviewSection(const std::string& title, ui::Node content) {
  return VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 12},
                {Text(title).font(ui::Font::preferred(ui::TextStyle::headline)), std::move(content)});
}

ui::Node reviewPage(std::vector<ui::Node> sections) {
  // The huge maximum width acts as no limit, so the column takes the full width on offer and short
  // sections stay at the top leading corner instead of being centred.
  return ScrollView(VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 24}, std::move(sections))
                        .padding()
                        .maxWidth(1e300, ui::Alignment::topLeading()));
}

namespace {

ui::Node swatch(const ui::Color& c) { return RoundedRectangle(8).fill(c).frame(36, 36); }

}  // namespace

ui::Node controlsScreen() {
  // The radius is the same 16 that the cards below are given, so the hairline follows their
  // corners; change them together.
  ui::ShapeSpec card{ui::ShapeKind::roundedRectangle, 16, true};
  return reviewPage({
      reviewSection("Palette", HStack({.spacing = 8},
                                      {swatch(ColorPalette::contrastFill()), swatch(ColorPalette::linkBlue()),
                                       swatch(ColorPalette::amber()), swatch(ColorPalette::accentOrange()),
                                       swatch(ColorPalette::slateText()), swatch(ColorPalette::chipBackground())})),
      reviewSection(
          "Cards",
          VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 12},
                 {CardView(16, false, ColorPalette::chipBackground(), Text("Card with a hairline border").padding())
                      .overlay(StrokeBorder::standard(card)),
                  CardView(16, true, ColorPalette::chipBackground(), Text("Translucent card").padding())})),
      reviewSection(
          "Buttons",
          VStack(
              {.alignment = ui::HorizontalAlignment::leading, .spacing = 12},
              {StyledButton(
                   Text("Continue").padding(), [] {}, 14),
               ButtonView([] {},
                          [](bool pressed) {
                            // The label is built from the pressed state passed in, so the pressed
                            // look can be tried here although the action is empty.
                            return pressedEffect(
                                HStack({ImageNode(ui::Image::systemNamed("square.on.square")), Text("Copy")}), pressed);
                          }),
               HStack({.spacing = 24}, {loadingOverlay(Text("Copy"), true, false), ProgressViewShowAfterDelay(0)})})),
  });
}

ui::Node menuScreen() {
  return reviewPage({reviewSection(
      "Control menu",
      ControlMenuSection(
          {ControlMenuButton(ui::Image::systemNamed("camera"), "Camera", std::nullopt, std::nullopt, [] {}),
           ControlMenuButton(ui::Image::systemNamed("photo"), "Photos", "Recent pictures", std::nullopt, [] {}),
           ControlMenuButton(ui::Image::systemNamed("doc.text"), "Files", std::nullopt, std::nullopt, [] {}),
           ControlMenuDivider(),
           ControlMenuButton(ui::Image::systemNamed("trash"), "Delete", "Removes it everywhere",
                             ButtonRole::destructive, [] {})}))});
}

namespace {

// The composer the attachment tiles read: an empty composition.

}  // namespace

namespace {

// The smallest composer that satisfies the interface: it keeps whatever composition it is given
// and notifies nobody of a change. It starts with a default composition.
class GalleryComposer : public AttachmentComposer {
 public:
  const models::Composition& composition() const override { return composition_; }
  void setComposition(models::Composition c) override { composition_ = std::move(c); }
  ResizableTextFieldModel& resizableTextFieldModel() override { return textField_; }

 private:
  models::Composition composition_;
  // A virtual clock does not follow real time, and nothing in this class advances it.
  runtime::VirtualClock clock_;
  TypingTime typing_;
  // Must stay declared after clock_ and typing_: members are constructed in declaration order, and
  // this one takes both in its constructor. Destruction runs in reverse, so it also goes first.
  ResizableTextFieldModel textField_{clock_, typing_};
};

}  // namespace

ui::Node attachmentsScreen() {
  using models::MessageAttachmentSource;
  auto tile = [](const char* id, MessageAttachmentSource::TemplateKind kind, bool expanded) {
    models::MessageAttachment a;
    // The id is what a pick uses to name its template, so tiles on the same page need different
    // ones.
    a.localID = id;
    a.source = MessageAttachmentSource::templateTile(kind);
    a.isExpandedHorizontally = expanded;
    return TemplateAttachmentView(a)
        .frame(expanded ? 160.0 : 80.0, 80)
        .clipShape({ui::ShapeKind::roundedRectangle, 20, true});
  };
  // Static, so every build of this page shares one composer and its composition lasts between
  // builds. It is created on the first call and lives until the program ends.
  static auto composer = std::make_shared<GalleryComposer>();
  return reviewPage({reviewSection(
                        "Template tiles",
                        HStack({.spacing = 8}, {tile("camera", MessageAttachmentSource::TemplateKind::camera, false),
                                                tile("photos", MessageAttachmentSource::TemplateKind::photos, false),
                                                tile("files", MessageAttachmentSource::TemplateKind::files, true)}))})
      .environmentObject<AttachmentComposer>(composer);
}

ui::Node backgroundScreen() { return MainAnimatedGradientBackground({}); }

ui::Node bannersScreen() {
  return reviewPage({reviewSection("No connection", NoInternetConnectionView([] {}))});
}

namespace {

// Cells of a grid, `columns` to a row.

}  // namespace

namespace {

// Splits the cells into rows of `columns`, keeping their order; no cells give an empty stack.
// `columns` must be at least 1, because it is the step of the outer loop and a step of 0 would not
// end it.
ui::Node galleryGrid(std::vector<ui::Node> cells, int columns) {
  std::vector<ui::Node> rows;
  for (std::size_t i = 0; i < cells.size(); i += static_cast<std::size_t>(columns)) {
    std::vector<ui::Node> row;
    // The bound cuts the last row short. With 10 cells and 4 columns, i takes 0, 4 and 8, and the
    // last row stops at min(10, 12), so it holds cells 8 and 9.
    for (std::size_t j = i; j < std::min(cells.size(), i + static_cast<std::size_t>(columns)); ++j)
      row.push_back(cells[j]);
    rows.push_back(HStack({.alignment = ui::VerticalAlignment::top, .spacing = 8}, std::move(row)));
  }
  return VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 10}, std::move(rows));
}

}  // namespace

namespace {

ui::Node labelled(ui::Image image, const std::string& name) {
  // The fixed frame gives cells one size whatever the length of the name, so columns line up
  // across rows that are laid out separately. Four cells with the grid's gaps of 8 come to 4 * 84
  // + 3 * 8 = 360 wide.
  return VStack({.spacing = 4}, {ImageNode(std::move(image)).foregroundColor(ui::Color::system(ui::SystemColor::label)),
                                 Text(name).font(ui::Font::systemFont(8)).lineLimit(2)})
      .frame(84, 58);
}

}  // namespace

ui::Node symbolsScreen() {
  std::vector<ui::Node> cells;
  // Cells come straight from the catalogue, so a new entry appears here with no change to this
  // page.
  for (const ui::SymbolOutline& s : ui::SymbolCatalog::entries())
    cells.push_back(labelled(ui::Image::systemNamed(s.name, 22), s.name));
  return reviewPage({reviewSection("Symbols", galleryGrid(std::move(cells), 4))});
}

ui::Node assetsScreen() {
  std::vector<ui::Node> cells;
  for (const ui::AssetPlaceholder& a : ui::AssetPlaceholders::entries()) {
    ui::Image image = ui::Image::named(a.name, {28, 28});
    // Template rendering draws an icon in the foreground colour that labelled() sets; the other
    // kinds keep their own colours.
    if (a.kind == ui::AssetPlaceholder::Kind::icon)
      image = image.withRenderingMode(ui::ImageRenderingMode::alwaysTemplate);
    cells.push_back(labelled(image, a.name));
  }
  return reviewPage({reviewSection("Asset placeholders", galleryGrid(std::move(cells), 4))});
}

ui::Node textScreen() {
  ui::ParagraphStyle justified;
  // The alignment has to travel inside the attributed string's paragraph style, and the text must
  // be long enough to wrap, since a single line would count as the last and stay unstretched.
  justified.alignment = ui::TextAlignment::justified;
  ui::TextAttributes a;
  a.font = ui::Font::preferred(ui::TextStyle::body);
  a.paragraphStyle = justified;
  ui::AttributedString paragraph(
      "Justified: the spaces of every line but the last widen so that the text meets both edges of the column, "
      "as a printed page does.",
      a);
  // The samples are UTF-8 bytes written as hex escapes. Such an escape swallows every hex digit
  // that follows it, so plain text after one needs a space or a new literal in between, as before
  // "123" and "and".
  return reviewPage({
      reviewSection("Scripts",
                    VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 6},
                           {Text("Latin, \xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC, "
                                 "\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9"),
                            Text("\xE0\xA4\xB9\xE0\xA4\xBF\xE0\xA4\xA8\xE0\xA5\x8D\xE0\xA4\xA6\xE0\xA5\x80 "
                                 "\xE0\xB9\x84\xE0\xB8\x97\xE0\xB8\xA2 "
                                 "\xE0\xA6\xAC\xE0\xA6\xBE\xE0\xA6\x82\xE0\xA6\xB2\xE0\xA6\xBE"),
                            Text("Emoji \xF0\x9F\x98\x80 \xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD "
                                 "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7 \xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB")})),
      reviewSection(
          "Right to left",
          VStack(
              {.alignment = ui::HorizontalAlignment::leading, .spacing = 6},
              {Text("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D 123")
                   .maxWidth(1e300, {ui::HorizontalAlignment::trailing, ui::VerticalAlignment::center}),
               Text("\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7\xD9\x84\xD9\x85")
                   .maxWidth(1e300, {ui::HorizontalAlignment::trailing, ui::VerticalAlignment::center}),
               Text("Mixed: \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D and Zorb")})),
      reviewSection("Alignment", Text(paragraph)),
  });
}

// Each entry names its builder without calling it, so making the list builds no page.
std::vector<ui::SampleScreen> uiSampleScreens() {
  return {
      {"controls", appui::controlsScreen,
       "every shared control in each of its variants on one page; the app shows each where it uses it"},
      {"control-menu", appui::menuScreen,
       "every kind of menu row at once; the app's menus each show a few"},
      {"attachments", appui::attachmentsScreen,
       "every attachment tile kind and state at once (loading, failed, each file type)"},
      {"background", appui::backgroundScreen,
       "the animated background at fixed moments of its animation"},
      {"banners", appui::bannersScreen,
       "every banner at once; the app shows one at a time, on conditions of the network and the store"},
      {"symbols", appui::symbolsScreen,
       "every symbol the app draws, as a catalogue"},
      {"assets", appui::assetsScreen,
       "every named-asset placeholder, as a catalogue"},
      {"text", appui::textScreen,
       "text in several scripts, directions and alignments side by side"},
  };
}

}  // namespace zorb::appui
