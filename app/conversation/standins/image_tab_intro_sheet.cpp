#include "app/conversation/standins/image_tab_intro_sheet.h"

#include <utility>

#include "platform/ui/declarative/node_impl.h"

namespace zorb::conversation {

using namespace ui::nodes;

ui::Node ImageTabIntroSheetView(ImageTabIntro intro) {
  auto action = intro.action;
  return VStack({.alignment = ui::HorizontalAlignment::center, .spacing = 16},
                {ImageNode(ui::Image::named(intro.imageName, {320, 360}))
                     .resizable()
                     .aspectRatio(std::nullopt)
                     .frame(std::nullopt, 360),
                 Text(intro.earlyAccessHeader)
                     .font(ui::Font::preferred(ui::TextStyle::footnote).withWeight(ui::FontWeight::semibold))
                     .opacity(0.6),
                 Text(intro.title).font(ui::Font::preferred(ui::TextStyle::largeTitle).withWeight(ui::FontWeight::bold)),
                 Text(intro.description)
                     .multilineTextAlignment(ui::TextAlignment::center)
                     .opacity(0.7)
                     .padding(ui::Edge::horizontal, 32),
                 Spacer(),
                 Button(Text(intro.continueText)
                            .fontWeight(ui::FontWeight::semibold)
                            .foregroundColor(ui::Color::black())
                            .maxWidth()
                            .padding(ui::Edge::vertical, 16)
                            .background(Capsule().fill(ui::Color::white())),
                        [action] {
                          if (action) action();
                        })
                     .padding(ui::Edge::horizontal, 24)
                     .accessibilityIdentifier("imageTabIntro.continue")})
      .padding(ui::Edge::vertical, 24)
      .foregroundColor(ui::Color::white())
      .frame(std::nullopt, 720, ui::Alignment::top())
      .background(ColorNode(ui::Color::black()))
      .clipShape(ui::ShapeSpec{.kind = ui::ShapeKind::roundedRectangle, .cornerRadius = 36})
      .accessibilityIdentifier("imageTabIntro");
}

}  // namespace zorb::conversation
