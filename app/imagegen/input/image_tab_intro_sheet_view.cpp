/*
 * Builds the intro sheet as one tree of nodes: a picture with a close button on top, then a badge,
 * a text block and the main button below. The outer component supplies the appearance and the body
 * turns it into colours, so the body can also be built directly with a chosen `dark`. No state is
 * kept; the two buttons do no more than call the callbacks that came with the sheet.
 */
#include "app/imagegen/input/image_tab_intro_sheet_view.h"

#include <memory>
#include <utility>

#include "app/ui/avatar_and_effect_views.h"
#include "app/ui/button_view.h"
#include "app/ui/custom_blur_effect_view.h"
#include "app/ui/stroke_border.h"
#include "platform/foundation/unicode_text.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/visual_effect_view.h"

namespace zorb::imagegen {

using namespace ui::nodes;

namespace {

// Blurred backing for the close button, created by the hosted closure as a platform view.
ui::Node regularMaterial() {
  return Hosted([] { return std::make_shared<ui::VisualEffectView>(ui::VisualEffect{ui::BlurStyle::systemMaterial}); });
}

}  // namespace

ui::Node ImageTabIntroSheetView(ImageTabIntroSheet sheet) {
  // The sheet is captured by value because the component may build its body after the caller's
  // copy is gone. Reading the traits inside the closure ties the colours to the context the sheet
  // is built in.
  return Component([sheet](ui::BuildContext& ctx) { return ImageTabIntroSheetBody(sheet, ctx.traits().isDark()); });
}

ui::Node ImageTabIntroSheetBody(const ImageTabIntroSheet& sheet, bool dark) {
  // The primary and background colours of the sheet's appearance (the host
  // forces dark).
  const ui::Color primary = dark ? ui::Color::white() : ui::Color::black();
  const ui::Color background = dark ? ui::Color::black() : ui::Color::white();
  // `sheet` is only a reference here, so the button closures take their own copies of the
  // callbacks.
  auto dismiss = sheet.dismiss;
  auto action = sheet.action;
  // `darkTheme` overrides the appearance for the text and the main button: white words whatever
  // `dark` says. The badge and the close icon keep following `primary`.
  const ui::Color textColor = sheet.darkTheme ? ui::Color::white() : primary;
  // Shared by the badge's backing, its border and the main button; the border must use the same
  // shape as the backing to follow its edge.
  const ui::ShapeSpec capsule{ui::ShapeKind::capsule, 0, true};

  // The callback may be empty, and calling an empty `std::function` throws, hence the check. The
  // 48 by 48 frame comes before the background, so the material circle fills the whole frame
  // rather than hugging the icon.
  ui::Node close = appui::ButtonView([dismiss] { if (dismiss) dismiss(); },
                                     [primary](bool pressed) {
                                       ui::Node label = ImageNode(ui::Image::systemNamed("xmark"))
                                                            .foregroundColor(primary)
                                                            .frame(48, 48)
                                                            .background(regularMaterial().clipShape({ui::ShapeKind::circle}));
                                       return appui::pressedEffect(label, pressed);
                                     })
                       .accessibilityIdentifier("imageTabIntro.close");
  // The clear colour claims the area and the image is only its overlay, so the image's own size
  // doesn't drive the layout. Clipping cuts off what spills over, and the close button is added
  // after it, inset by 12 from the top trailing corner.
  ui::Node picture = ColorNode(ui::Color::clear())
                         .overlay(ImageNode(ui::Image::named(sheet.imageName, {390, 420}))
                                      .resizable()
                                      .aspectRatio(std::nullopt, true)
                                      .ignoresSafeArea())
                         .clipped()
                         .overlay(close.padding(12), ui::Alignment::topTrailing())
                         .accessibilityIdentifier("imageTabIntro.picture");

  // The padding comes before the backing and the border, so both wrap the words with 5 above and
  // below and 10 at the sides.
  ui::Node badge = Text(foundation::uppercased(sheet.earlyAccessHeader))
                       .font(ui::Font::preferred(ui::TextStyle::footnote).withWeight(ui::FontWeight::medium))
                       .foregroundColor(primary)
                       .padding(ui::EdgeInsets{5, 10, 5, 10})
                       .background(appui::CustomBlurEffectViewRepresentable(
                                       12, ui::Color::system(ui::SystemColor::label), 0.1)
                                       .clipShape(capsule))
                       .overlay(appui::StrokeBorder::standard(capsule))
                       .accessibilityIdentifier("imageTabIntro.badge");

  // The opacity sits on the inner stack, so the description is dimmed to half while the title
  // stays at full strength. The text colour is set once on the outer stack for both. The blur is a
  // background aligned to the bottom with a fixed height of 200, so it can reach above a short
  // text without making the block taller.
  ui::Node text = VStack({.alignment = ui::HorizontalAlignment::center, .spacing = 12},
                         {Text(sheet.title)
                              .font(ui::Font::preferred(ui::TextStyle::title2).withWeight(ui::FontWeight::heavy))
                              .accessibilityIdentifier("imageTabIntro.title"),
                          VStack({.alignment = ui::HorizontalAlignment::center, .spacing = 10},
                                 {Text(sheet.description)
                                      .multilineTextAlignment(ui::TextAlignment::center)
                                      .accessibilityIdentifier("imageTabIntro.description")})
                              .opacity(0.5)})
                      .padding(ui::EdgeInsets{0, 36, 32, 36})
                      .maxWidth()
                      .foregroundColor(textColor)
                      .background(appui::VariableBlurView(24, appui::VariableBlurDirection::blurredBottomClearTop, 0)
                                      .frame(std::nullopt, 200),
                                  ui::Alignment::bottom());

  // The 16 of padding and the full width are applied before the capsule fill, so the fill spans
  // the row instead of the words. The 36 outside it matches the side padding of the text block,
  // which keeps their edges in line.
  ui::Node cta = appui::ButtonView([action] { if (action) action(); },
                                   [sheet, capsule, primary, background](bool pressed) {
                                     // Words and fill are chosen as a contrasting pair: black on
                                     // white with `darkTheme`, otherwise `background` on
                                     // `primary`, which is white on black when `dark` is false.
                                     ui::Node label =
                                         Text(sheet.continueText)
                                             .fontWeight(ui::FontWeight::semibold)
                                             .foregroundColor(sheet.darkTheme ? ui::Color::black() : background)
                                             .padding(ui::EdgeInsets{16, 16, 16, 16})
                                             .maxWidth()
                                             .background(ShapeNode(capsule).fill(sheet.darkTheme ? ui::Color::white()
                                                                                                : primary));
                                     return appui::pressedEffect(label, pressed);
                                   })
                     .accessibilityIdentifier("imageTabIntro.continue")
                     .padding(ui::Edge::horizontal, 36);

  // No side padding here, because the text and the button bring their own 36.
  ui::Node content = VStack({.alignment = ui::HorizontalAlignment::center, .spacing = 14}, {badge, text, cta})
                         .padding(ui::EdgeInsets{36, 0, 24, 0});

  // The spacing is zero so the picture meets the content directly; the gap above the badge is the
  // content's own top padding of 36. The black backing ignores the safe area to reach the sheet's
  // edges, while the content stays inside it.
  return VStack({.alignment = ui::HorizontalAlignment::center, .spacing = 0}, {picture, content})
      .background(ColorNode(ui::Color::black()).ignoresSafeArea())
      .accessibilityIdentifier("imageTabIntro");
}

}  // namespace zorb::imagegen
