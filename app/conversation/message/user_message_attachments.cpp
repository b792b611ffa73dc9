/*
 * Builds the grid of square tiles for a message's attachments. AttachmentsView picks a layout from
 * the count and makes one AttachmentView per attachment; that tile turns its error and file type
 * into content and hands it to AttachmentViewContainer for the shape and the context menu. The
 * asset store feeds a tile in two ways: onAppear reads the current list and starts the download,
 * and a subscription applies the lists that follow. Both go through applyStoreAssets, and the
 * state they set makes the tile build again.
 */
#include "app/conversation/message/user_message_attachments.h"

#include <memory>

#include "app/chat/assets_manager.h"
#include "app/chat/assets_manager_attachment_store.h"
#include "app/chat/assets_manager_error.h"
#include "app/conversation/message/message_services.h"
#include "app/ui/context_menu_item.h"
#include "app/ui/file_attachment_view.h"
#include "app/ui/flow_layouts.h"
#include "app/ui/image_attachment_view.h"
#include "app/ui/show_after_delay.h"
#include "app/ui/view_utilities.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/control.h"
#include "platform/ui/views/window.h"

namespace zorb::conversation::message {

using namespace ui::nodes;
using ui::Node;
using Kind = models::FileMimeType::Kind;

namespace {

// An unknown type counts as not an image. Other picture formats do too, so they end up with the
// file tile.
bool isPngOrJpeg(const std::optional<models::FileMimeType>& type) {
  return type && (type->kind() == Kind::image_png || type->kind() == Kind::image_jpg);
}

ui::ShapeSpec tileShape(double cornerRadius) {
  ui::ShapeSpec s;
  s.kind = ui::ShapeKind::roundedRectangle;
  s.cornerRadius = cornerRadius;
  s.continuous = true;
  return s;
}

}  // namespace

// 1, 2 and 4 give mosaic, 3 and 5 give waterfall. Zero also gives mosaic, which then has no tiles
// to place.
AttachmentArrangement attachmentArrangement(std::size_t count) {
  return count == 3 || count > 4 ? AttachmentArrangement::waterfall : AttachmentArrangement::mosaic;
}

// The order of the tests is the rule. An error wins over a known type, so an image that fails
// after its type arrived shows the error and not the picture. In a shared conversation the same
// failure becomes a neutral placeholder without the error's message.
AttachmentTileContent attachmentTileContent(const std::optional<Error>& error,
                                            const std::optional<models::FileMimeType>& mimeType, bool isShared) {
  if (error) return isShared ? AttachmentTileContent::sharedPlaceholder : AttachmentTileContent::error;
  if (!mimeType) return AttachmentTileContent::spinner;
  return isPngOrJpeg(mimeType) ? AttachmentTileContent::image : AttachmentTileContent::file;
}

std::string sharedPlaceholderImageName(const std::optional<models::FileMimeType>& mimeType) {
  return isPngOrJpeg(mimeType) ? "zorb-image" : "zorb-file";
}

std::string errorSymbolName(const Error& error) {
  return chat::AssetsManagerError::caseOf(error) == chat::AssetsManagerError::Case::notAuthenticated
             ? "exclamationmark.shield"
             : "exclamationmark.triangle";
}

std::string describeAttachment(const models::MessageAttachment& attachment) {
  std::string out = "MessageAttachment(localID: \"" + attachment.localID + "\", mimeType: ";
  out += attachment.mimeType ? "\"" + attachment.mimeType->mimeType() + "\"" : "nil";
  out += ", remoteKey: ";
  out += attachment.remoteKey ? "\"" + *attachment.remoteKey + "\"" : "nil";
  return out + ")";
}

// Both out-parameters come in holding what the tile already knows. Without an asset of this id
// they stay as they are, and a match without an error leaves an earlier error standing. The search
// ends at the first match, so a later duplicate of the id has no say.
void applyStoreAssets(const std::vector<models::Asset>& assets, const std::string& localID,
                      std::optional<models::FileMimeType>& mimeType, std::optional<Error>& error) {
  for (const auto& asset : assets) {
    if (asset.localID != localID) continue;
    mimeType = asset.mimeType;
    if (asset.error) error = asset.error;
    return;
  }
}

namespace {

// The first control at or below `view`.
ui::Control* firstControl(ui::View& view) {
  if (auto* control = dynamic_cast<ui::Control*>(&view)) return control;
  for (const auto& sub : view.subviews()) {
    if (auto* found = firstControl(*sub)) return found;
  }
  return nullptr;
}

// Depth first, the view itself before its subviews, as in firstControl. The first match is
// returned, so an identifier has to be unique below `view` to reach the intended one.
ui::View* findIdentified(ui::View& view, const std::string& id) {
  if (view.accessibilityIdentifier() == id) return &view;
  for (const auto& sub : view.subviews()) {
    if (auto* found = findIdentified(*sub, id)) return found;
  }
  return nullptr;
}

}  // namespace

ui::Node AttachmentViewContainer(ui::Node content, std::vector<ui::MenuAction> extraContextMenuItems,
                                 double cornerRadius) {
  return Component([content, extra = std::move(extraContextMenuItems), cornerRadius](ui::BuildContext& ctx) {
    // Filled by the preference handler below once the child has published its entry; until then
    // the menu holds the extra entries alone.
    auto item = ctx.state<std::optional<appui::ContextMenuItem>>(std::nullopt);
    std::weak_ptr<ui::View> window;
    // Held weakly, because a strong pointer in the menu's closures would keep the window alive
    // with them.
    if (ui::Window* w = ctx.window()) window = w->sharedSelf();
    const ui::ShapeSpec shape = tileShape(cornerRadius);
    // The child's own entry is the view it marked; the menu's entry runs
    // that view's button, kept in the tile out of sight.
    const std::optional<appui::ContextMenuItem> own = item.get();
    const std::string tag = own ? "contextMenuItem." + own->id : std::string();
    auto menu = [extra, own, tag, window]() -> std::shared_ptr<ui::Menu> {
      auto m = std::make_shared<ui::Menu>();
      if (own) {
        // The lookup runs when the entry is chosen, not when the menu is made, so it searches the
        // views as they then stand. If the window, the tagged view or a control inside it is
        // missing, nothing happens.
        ui::MenuAction copy = ui::MenuAction::make("Copy", [tag, window] {
          auto w = window.lock();
          ui::View* entry = w ? findIdentified(*w, tag) : nullptr;
          if (ui::Control* control = entry ? firstControl(*entry) : nullptr) {
            control->sendActions(ui::ControlEvent::primaryActionTriggered);
          }
        });
        copy.imageName = "square.on.square";
        m->children.push_back(std::move(copy));
      }
      for (const auto& e : extra) m->children.push_back(e);
      // Reached in a shared conversation while the child has published no entry, since
      // AttachmentView passes no extra entries there.
      if (m->children.empty()) return nullptr;
      return m;
    };
    // 1e300 serves as no upper limit, so the tile takes the room its parent offers. The fill is
    // added after the clip and so has to bring the shape itself.
    Node tile = content.frame(std::nullopt, std::nullopt, 1e300, std::nullopt, std::nullopt, 1e300)
                    .clipShape(shape)
                    .background(ShapeNode(shape).fill(ui::Color::system(ui::SystemColor::label).opacity(0.05)));
    if (own) {
      // The copy has to be part of the view tree, as the Copy action finds it there by `tag`. It
      // must not take touches or appear to accessibility, or the tile would seem to have a second
      // button.
      tile = tile.background(own->view.opacity(0).allowsHitTesting(false).accessibilityHidden(true).accessibilityIdentifier(tag));
    }
    return tile.aspectRatio(1, true)
        .contextMenu(menu)
        .onPreferenceChange<std::optional<appui::ContextMenuItem>>(
            appui::contextMenuItemKey(),
            [item](const std::optional<appui::ContextMenuItem>& v) {
              // Setting the state builds the tile again, which publishes the entry again; the
              // comparison keeps this from going round in circles.
              if (v != item.get()) item.set(v);
            })
        .accessibilityIdentifier("attachment.tile");
  });
}

ui::Node AttachmentView(models::Conversation conversation, models::Message message,
                        models::MessageAttachment attachment) {
  return Component([conversation = std::move(conversation), message = std::move(message),
                    attachment = std::move(attachment)](ui::BuildContext& ctx) {
    auto services = ctx.environmentObject<MessageServices>();
    auto error = ctx.state<std::optional<Error>>(std::nullopt);
    auto mimeType = ctx.state<std::optional<models::FileMimeType>>(std::nullopt);
    const double verticalSpacing = appui::scaledMetric(ctx, 10);
    const bool isShared = conversation.shareLinkID.has_value();

    Node content;
    switch (attachmentTileContent(error.get(), mimeType.get(), isShared)) {
      case AttachmentTileContent::sharedPlaceholder:
        content = ImageNode(ui::Image::named(sharedPlaceholderImageName(mimeType.get()), {28, 28}))
                      .font(ui::Font::preferred(ui::TextStyle::title2))
                      .opacity(0.5)
                      .accessibilityIdentifier("attachment.sharedPlaceholder");
        break;
      case AttachmentTileContent::error:
        content = ZStack({VStack({.alignment = ui::HorizontalAlignment::center, .spacing = verticalSpacing},
                                 {ImageNode(ui::Image::systemNamed(errorSymbolName(*error.get())))
                                      .accessibilityIdentifier("attachment.errorSymbol"),
                                  Text(error.get()->message())
                                      .multilineTextAlignment(ui::TextAlignment::center)
                                      .font(ui::Font::preferred(ui::TextStyle::caption2))
                                      .lineLimit(4)
                                      .opacity(0.75)})
                              .padding()})
                      .accessibilityIdentifier("attachment.error");
        break;
      case AttachmentTileContent::spinner:
        content = appui::ProgressViewShowAfterDelay(1.5).opacity(0.5).accessibilityIdentifier("attachment.spinner");
        break;
      case AttachmentTileContent::image:
        content = appui::ImageAttachmentView(attachment).accessibilityIdentifier("attachment.image");
        break;
      case AttachmentTileContent::file:
        content = appui::FileAttachmentView(attachment).accessibilityIdentifier("attachment.file");
        break;
    }

    std::vector<ui::MenuAction> extra;
    if (!isShared) {
      ui::MenuAction edit = ui::MenuAction::make("Edit", [services, message] {
        if (services && services->chat) services->chat->beginEditingMessage(message);
      });
      edit.imageName = "pencil";
      extra.push_back(std::move(edit));
    }
    Node tile = AttachmentViewContainer(content, std::move(extra), 16);
    auto store = services ? services->assets : nullptr;
    // Without a store there is nothing to set the type or the error, so the tile keeps its
    // spinner.
    if (!store) return tile;
    // The image and file tiles read their data from the attachment store
    // of the environment; without one given, this tile's store is theirs.
    if (!ctx.environmentObject<appui::AttachmentAssetStore>()) {
      tile = tile.environmentObject<appui::AttachmentAssetStore>(std::make_shared<chat::AssetsManagerAttachmentStore>(store));
    }
    const std::string localID = attachment.localID;
    return tile
        .onAppear([services, store, attachment, mimeType] {
          // Starts from the known type, so a list without this asset does not erase it. A failure
          // found here is dropped; `error` is set by the subscription below.
          std::optional<models::FileMimeType> type = mimeType.get();
          std::optional<Error> ignored;
          applyStoreAssets(store->assets.value(), attachment.localID, type, ignored);
          if (type != mimeType.get()) mimeType.set(type);
          // A download needs both the remote key and the type. A missing key ends quietly, a key
          // without a type is logged, and neither starts a download on this appearance.
          if (!attachment.remoteKey) return;
          if (!type) {
            services->log("No mime type: " + describeAttachment(attachment), telemetry::LogLevel::warning);
            return;
          }
          store->downloadAsset(attachment.localID, *type, *attachment.remoteKey);
        })
        .onReceive([store, localID, mimeType, error]() -> std::function<void()> {
          // Held through a shared pointer because std::function needs a copyable callable; the
          // returned closure keeps the subscription alive until it is cancelled.
          auto sub = std::make_shared<runtime::Cancellable>(
              store->assets.sink([localID, mimeType, error](const std::vector<models::Asset>& assets) {
                std::optional<models::FileMimeType> type = mimeType.get();
                std::optional<Error> failure = error.get();
                applyStoreAssets(assets, localID, type, failure);
                // State is written on a change alone, so a list that changed for another
                // attachment does not rebuild this tile. The first error stays, and later ones are
                // ignored.
                if (type != mimeType.get()) mimeType.set(type);
                if (failure && !error.get()) error.set(failure);
              }));
          return [sub] { sub->cancel(); };
        });
  });
}

ui::Node AttachmentsView(models::Conversation conversation, models::Message message,
                         std::vector<models::MessageAttachment> attachments, double length) {
  const std::size_t n = attachments.size();
  std::vector<Node> tiles;
  tiles.reserve(n);
  const bool waterfall = attachmentArrangement(n) == AttachmentArrangement::waterfall;
  for (const auto& a : attachments) {
    Node tile = AttachmentView(conversation, message, a);
    tile = waterfall ? tile.aspectRatio(1, true) : tile.frame(length, length);
    // Ties a tile's state to its attachment and not to its position, so local ids have to differ
    // within one message.
    tiles.push_back(tile.id(a.localID));
  }
  std::shared_ptr<ui::CustomLayout> layout;
  if (waterfall) {
    // At the full 450 points, three columns with two gaps of 6 leave (450 - 12) / 3 = 146 points
    // for each tile.
    layout = std::make_shared<appui::VerticalWaterfallLayout>(3, kAttachmentSpacing, kAttachmentSpacing);
  } else {
    layout = std::make_shared<appui::MosaicLayout>(2, length, kAttachmentSpacing);
  }
  // The padding follows the width limit, so the 16 points on either side are added outside the
  // 450.
  return LayoutNode(layout, std::move(tiles))
      .frame(std::nullopt, std::nullopt, kAttachmentsMaxWidth, std::nullopt, std::nullopt, std::nullopt,
             ui::Alignment::trailing())
      .padding(ui::Edge::horizontal, 16)
      .accessibilityIdentifier("userMessage.attachments");
}

}  // namespace zorb::conversation::message
