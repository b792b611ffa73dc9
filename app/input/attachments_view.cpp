/*
 * Builds the scrolling row of attachment chips above the input. AttachmentsView makes one
 * AttachmentView per attachment and passes the corner radius, the composer and the asset store
 * down through the environment. Each chip picks its content by the rules in AttachmentChips,
 * listens to the store for errors and keeps its error and bounce in view state. Removal travels
 * the other way, from the close button through a callback to the composer.
 */
#include "app/input/attachments_view.h"

#include "app/input/attachment_chips.h"
#include "app/ui/attachment_asset_store.h"
#include "app/ui/attachment_composer.h"
#include "app/ui/button_view.h"
#include "app/ui/file_attachment_view.h"
#include "app/ui/image_attachment_view.h"
#include "app/ui/template_attachment_views.h"
#include "platform/foundation/url.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/core/text_style.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/timeline.h"
#include "platform/ui/views/window.h"

namespace zorb::input {

using namespace ui::nodes;

namespace {

using ui::hierarchical::primary;

// The last path component of a file URL, as it is (not localised).
std::string lastPathComponent(const std::string& url) {
  std::string path = url;
  if (auto parsed = foundation::Url::parse(url)) path = parsed->path();
  while (!path.empty() && path.back() == '/') path.pop_back();
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

ui::Node tileContent(const models::MessageAttachment& a) {
  using Tile = AttachmentChips::Tile;
  switch (AttachmentChips::tile(a)) {
    case Tile::image:
      return appui::ImageAttachmentView(a);
    case Tile::file:
      return appui::FileAttachmentView(a);
    case Tile::fileName:
      // Reading through source and fileURL is valid here because tile returns fileName just for a
      // source that is a file URL.
      return ColorNode(primary().withAlphaComponent(0.05))
          .overlay(Text(lastPathComponent(*a.source->fileURL())).padding());
    case Tile::cameraTemplate:
      return appui::CameraTemplateAttachmentView(a);
    case Tile::photosTemplate:
      return appui::PhotosTemplateAttachmentView(a);
    case Tile::filesTemplate:
      return appui::FilesTemplateAttachmentView(a);
    // Leaves the switch for the fallback text below.
    case Tile::missingType:
      break;
  }
  return Text("Missing attachment type, please file a bug report").multilineTextAlignment(ui::TextAlignment::center);
}

ui::Node closeButton(const std::string& id, double scale, std::function<void()> remove) {
  // This margin enlarges the touch area and is not scaled. At scale 1 the visible disc is 28 wide,
  // its padding brings it to 40, and the margin makes the touch area 47. The negative padding on
  // the button takes the margin out of the layout again.
  constexpr double kExtraHitPadding = 3.5;
  const double length = 28 * scale;
  ui::Node label = ImageNode(ui::Image::systemNamed("xmark"))
                       .font(ui::Font::preferred(ui::TextStyle::caption2))
                       .foregroundColor(primary())
                       .frame(length, length)
                       .background(ZStack({ColorNode(ui::Color::system(ui::SystemColor::secondarySystemBackground)),
                                           ColorNode(primary().withAlphaComponent(0.03))}))
                       .clipShape({ui::ShapeKind::circle})
                       .overlay(Circle().stroke(primary().withAlphaComponent(0.5), 1))
                       .shadow(ui::Color::black().withAlphaComponent(0.1), 6, 0, 3)
                       .padding(6 * scale)
                       .padding(kExtraHitPadding)
                       .contentShape({ui::ShapeKind::rectangle});
  ui::Node button = Button(std::move(label),
                           [remove = std::move(remove)] {
                             if (remove) remove();
                           })
                        .buttonStyle(appui::PlainButtonStyle())
                        .accessibilityLabel("Remove")
                        .accessibilityIdentifier("chipClose:" + id)
                        .padding(-kExtraHitPadding);
  // The visible button keeps its place; the touch area reaches past it.
  const double side = length + 2 * 6 * scale;
  // The clear square alone sets the layout size, 40 at scale 1. The button lies over it as an
  // overlay, so its larger touch area does not push the chip's corner alignment.
  return ColorNode(ui::Color::clear()).frame(side, side).overlay(button);
}

}  // namespace

ui::Node OverlayCopies(int count, ui::Node content) {
  std::vector<ui::Node> copies;
  // Each copy blends with what lies beneath it, so stacking them strengthens the effect. The index
  // serves as the id, which keeps otherwise identical siblings apart. A count of zero or less
  // gives an empty stack.
  for (int i = 0; i < count; ++i) copies.push_back(content.blendMode(ui::BlendMode::overlay).id(std::to_string(i)));
  return ZStack(std::move(copies));
}

ui::Node ErrorView(const Error& error, double verticalSpacing) {
  // The symbol and the text come from one badge, so they belong to the same reading of the error.
  const auto badge = AttachmentChips::badge(error);
  return VStack({.spacing = verticalSpacing},
                {ImageNode(ui::Image::systemNamed(badge.symbol)),
                 Text(badge.message)
                     .font(ui::Font::preferred(ui::TextStyle::caption2))
                     .multilineTextAlignment(ui::TextAlignment::center)
                     .lineLimit(4)
                     .opacity(0.75)})
      .foregroundColor(ui::Color::white())
      .shadow(ui::Color::black().withAlphaComponent(0.25), 10, 0, 6)
      .padding(10);
}

ui::Node AttachmentView(models::MessageAttachment attachment, double scale, std::function<void()> remove) {
  return Component([attachment = std::move(attachment), scale, remove = std::move(remove)](ui::BuildContext& ctx) {
    auto error = ctx.state<std::optional<Error>>(std::nullopt);
    auto isScaled = ctx.state<bool>(false);
    // The timer handle sits in view state, so it outlasts the build in which the bounce was
    // scheduled.
    auto bounce = ctx.state<std::shared_ptr<ui::TimerHandle>>(std::make_shared<ui::TimerHandle>());
    auto store = ctx.environmentObject<appui::AttachmentAssetStore>();
    ui::Window* window = ctx.window();
    // AttachmentsView sets this radius for the whole row; the clip and the red outline below share
    // the shape made from it.
    const double radius = ctx.environment(appui::attachmentCornerRadiusKey());
    const ui::ShapeSpec shape{ui::ShapeKind::roundedRectangle, radius, true};
    const auto& shown = error.get();

    ui::Node chip = ZStack({tileContent(attachment)});
    // The darkening and blur come before the badge is added, so the badge stays sharp over a
    // blurred tile.
    if (shown) chip = chip.overlay(ColorNode(ui::Color::black().withAlphaComponent(0.5))).blur(10);
    if (shown) {
      chip = chip.overlay(
          OverlayCopies(3, ErrorView(*shown, 10 * scale)).accessibilityIdentifier("errorBadge:" + attachment.localID));
    }
    // The clip comes before the outline and the close button, so neither is cut off at the rounded
    // edge.
    chip = chip.frame(AttachmentChips::width(attachment, scale), AttachmentChips::length(scale)).clipShape(shape);
    if (shown) chip = chip.overlay(ShapeNode(shape).stroke(ui::Color::system(ui::SystemColor::systemRed), 1));
    chip = chip.overlay(closeButton(attachment.localID, scale, remove), ui::Alignment::topTrailing())
               .scaleEffect(isScaled.get() ? 1.1 : 1.0)
               .onChange<bool>(attachment.isExpandedHorizontally, [isScaled, bounce, window](bool, bool widened) {
                 // Narrowing does not bounce. Widening springs the chip to 1.1 times its size, and
                 // the timer starts the way back to 1.0 after 0.3 seconds.
                 if (!widened) return;
                 ui::withAnimation(ui::Animation::spring(0.2, 1), [&] { isScaled.set(true); });
                 if (!window) return;
                 *bounce.get() = window->timeline().schedule(0.3, [isScaled] {
                   ui::withAnimation(ui::Animation::spring(0.5, 1), [&] { isScaled.set(false); });
                 });
               })
               .accessibilityIdentifier("chip:" + attachment.localID);
    // Without a store there are no assets to watch, so the chip is returned without a
    // subscription.
    if (!store) return chip;
    return chip.onReceive([store, error, id = attachment.localID]() -> std::function<void()> {
      // The subscription is held by a shared pointer so that the returned closure can be copied
      // and still cancel this same subscription.
      auto s = std::make_shared<runtime::Cancellable>(store->assets().sink([error, id](const std::vector<models::Asset>& assets) {
        auto next = AttachmentChips::error(assets, id, error.get());
        // The store may publish lists in which this chip's error is unchanged. Comparing message
        // and domain avoids setting the state and animating again for the same error.
        if (!next || (error.get() && error.get()->message() == next->message() && error.get()->domain() == next->domain())) return;
        ui::withAnimation(ui::Animation::spring(0.5, 1), [&] { error.set(std::move(next)); });
      }));
      return [s] { s->cancel(); };
    });
  });
}

ui::Node AttachmentsView(std::shared_ptr<CompositionManager> composer, AttachmentsViewMetrics m) {
  const double padding = m.outerPadding * m.scale;
  std::vector<ui::Node> chips;
  for (const auto& a : composer->composition().attachments) {
    // The chip's callback holds the composer weakly, so a chip that is still alive does not keep
    // the composer alive. After the composer is gone, a tap on the close button does nothing.
    std::weak_ptr<CompositionManager> weak = composer;
    const std::string id = a.localID;
    // The attachment's id also identifies the node, so a chip's error and bounce stay with its
    // attachment when a neighbour is removed.
    chips.push_back(AttachmentView(a, m.scale, [weak, id] {
                      if (auto c = weak.lock()) AttachmentChips::remove(*c, id);
                    }).id(id));
  }
  std::shared_ptr<appui::AttachmentAssetStore> store = composer->assetStore();
  // The height is one chip plus the top padding and the fixed 4 below. With an outer padding of
  // 10, an outer radius of 28 and scale 1, that is 110 + 10 + 4 = 124, and the chips get a corner
  // radius of 28 - 10 = 18.
  ui::Node row = ScrollView(ui::ScrollAxis::horizontal,
                            HStack({.alignment = ui::VerticalAlignment::center, .spacing = m.spacing * m.scale},
                                   std::move(chips))
                                .padding(ui::Edge::top, padding)
                                .padding(ui::Edge::horizontal, padding)
                                .padding(ui::Edge::bottom, 4),
                            false)
                     .frame(std::nullopt, AttachmentChips::length(m.scale) + padding + 4)
                     .environment(appui::attachmentCornerRadiusKey(), m.outerRadius - padding)
                     .accessibilityIdentifier("chips");
  // The template tiles fill their attachment in the composition they read here.
  row = row.environmentObject<appui::AttachmentComposer>(std::static_pointer_cast<appui::AttachmentComposer>(composer));
  // The store is optional. When it is missing, nothing is placed in the environment here.
  if (store) row = row.environmentObject<appui::AttachmentAssetStore>(store);
  return row;
}

}  // namespace zorb::input
