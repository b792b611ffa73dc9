/*
 * Builds the chip for one picture attachment, and fills it from the asset store's list. The
 * subscription made in onReceive hands each list to applyAssets, which finds the attachment's
 * asset, decodes it and sets the model's image. The chip and its Copy button both observe that
 * model, so one set swaps the spinner for the picture and makes the Copy entry appear. The model
 * lives in the component's state; the subscription refers to it weakly, while the sheet and the
 * Copy button share ownership.
 */
#include "app/ui/image_attachment_view.h"

#include <sstream>

#include "app/telemetry/app_log.h"
#include "app/ui/attachment_asset_store.h"
#include "app/ui/button_view.h"
#include "app/ui/context_menu_item.h"
#include "app/ui/image_lightbox_view.h"
#include "app/ui/show_after_delay.h"
#include "platform/ui/core/image_codec.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/window.h"

namespace zorb::appui {

using namespace ui::nodes;

namespace {

// Works for any T that can be streamed. An empty optional gives nil, and a value of abc gives
// Optional("abc"), with quotes even around a number.
template <class T>
std::string optionalText(const std::optional<T>& v) {
  if (!v) return "nil";
  std::ostringstream out;
  out << "Optional(\"" << *v << "\")";
  return out.str();
}

// The type as its case reads: image_png, pdf, text("plain").
std::string mimeTypeCaseName(const models::FileMimeType& t) {
  using Kind = models::FileMimeType::Kind;
  switch (t.kind()) {
    case Kind::image_png: return "image_png";
    case Kind::image_jpg: return "image_jpg";
    case Kind::image_webp: return "image_webp";
    case Kind::text: return "text(\"" + t.ext() + "\")";
    case Kind::csv: return "csv";
    case Kind::json: return "json";
    case Kind::yaml: return "yaml";
    case Kind::xml: return "xml";
    case Kind::toml: return "toml";
    case Kind::pdf: return "pdf";
    case Kind::doc: return "doc";
    case Kind::spreadsheet: return "spreadsheet";
  }
  // Reached by a kind that has no case above; a new Kind needs its own case or the log line shows
  // an empty type.
  return "";
}

}  // namespace

std::string ImageAttachmentView::describe(const models::Asset& a) {
  std::ostringstream out;
  out << "Asset(localID: \"" << a.localID << "\", mimeType: " << mimeTypeCaseName(a.mimeType)
      << ", remoteID: " << optionalText(a.remoteID) << ", remoteKey: " << optionalText(a.remoteKey)
      << ", filename: " << optionalText(a.filename) << ", data: ";
  if (a.data) {
    // The size stands in for the bytes, which keeps the line short and the picture's content out
    // of the log.
    out << "Optional(" << a.data->size() << " bytes)";
  } else {
    out << "nil";
  }
  out << ", error: " << (a.error ? "Optional(" + a.error->describe() + ")" : std::string("nil")) << ", dimensions: ";
  if (a.dimensions) {
    out << "Optional((" << a.dimensions->width << ", " << a.dimensions->height << "))";
  } else {
    out << "nil";
  }
  out << ")";
  return out.str();
}

void ImageAttachmentView::applyAssets(const std::vector<models::Asset>& assets,
                                      const models::MessageAttachment& attachment, ImageAttachmentViewModel& model) {
  // Points into `assets`, so it is good only during this call. The first asset with the
  // attachment's localID wins.
  const models::Asset* asset = nullptr;
  for (const auto& a : assets) {
    if (a.localID == attachment.localID) {
      asset = &a;
      break;
    }
  }
  // A list without this asset, or with an asset whose data has not come yet, leaves the model
  // alone, so a picture already shown stays.
  if (!asset || !asset->data) return;
  auto image = ui::decodeImage(*asset->data, 1);
  if (!image) {
    telemetry::logMessage("Could not load data from image for " + describe(*asset), telemetry::LogLevel::warning);
    return;
  }
  model.image.set(*image);
}

ui::Node ImageAttachmentView::CopyButton(std::shared_ptr<ImageAttachmentViewModel> model) {
  return Component([model](ui::BuildContext& ctx) {
    ctx.observe(model);
    if (!model->image.get()) return EmptyNode();
    // Held weakly so that the button, which travels to the container's menu through a preference,
    // does not keep the window alive. With no window the press does nothing.
    std::weak_ptr<ui::View> window;
    if (ui::Window* w = ctx.window()) window = w->sharedSelf();
    return Button(HStack({ImageNode(ui::Image::systemNamed("square.on.square")), Text("Copy")}), [model, window] {
      auto w = std::static_pointer_cast<ui::Window>(window.lock());
      // The image is read again at the press, so the picture copied is the model's current one and
      // not the one from the time of the build.
      const auto& image = model->image.get();
      if (!w || !image || !image->pixels()) return;
      // Encodes from the pixels, so a JPEG or WebP attachment also reaches the pasteboard as PNG,
      // matching the public.png type below.
      auto png = ui::encodePng(*image->pixels());
      if (!png) return;
      // The picture alone replaces whatever the pasteboard held.
      w->system().pasteboard.setItems({{{"public.png", std::string(png->begin(), png->end())}}});
    });
  });
}

ui::Node ImageAttachmentView(models::MessageAttachment attachment) {
  return Component([attachment = std::move(attachment)](ui::BuildContext& ctx) {
    auto store = ctx.environmentObject<AttachmentAssetStore>();
    // The lightbox's bar (Save, the share link) reaches out through the
    // services around the chip; its sheet is a tree of its own.
    auto lightbox = ctx.environmentObject<LightboxServices>();
    auto model = ctx.state<std::shared_ptr<ImageAttachmentViewModel>>(std::make_shared<ImageAttachmentViewModel>()).get();
    ctx.observe(model);
    auto isPresented = ctx.state<bool>(false);

    ui::Node content;
    if (auto image = model->image.get()) {
      // The clear colour sets the tile's size and the picture is only an overlay, so its shape
      // cannot change the layout. In a 72 by 72 tile a 400 by 200 picture is scaled to 144 by 72,
      // and clipped() cuts the 72 points of extra width.
      ui::Node tile = ColorNode(ui::Color::clear())
                          .overlay(ImageNode(*image).resizable().aspectRatio(std::nullopt, /*fill=*/true))
                          .overlay(ColorNode(ui::Color::black().opacity(0.01)))
                          .clipped();
      content = Button(tile, [isPresented] { isPresented.set(true); }).buttonStyle(PlainButtonStyle());
    } else {
      content = ProgressViewShowAfterDelay(1.5);
    }

    // Offered from the first build on; until a picture is there, CopyButton yields an empty node.
    std::optional<ContextMenuItem> item = ContextMenuItem{attachment.localID, ImageAttachmentView::CopyButton(model)};
    ui::Node chip = ColorNode(ui::Color::system(ui::SystemColor::label).opacity(0.03))
                        .overlay(content)
                        .sheet(
                            isPresented.binding(),
                            [model, lightbox] {
                              const auto& image = model->image.get();
                              if (!image) return EmptyNode();
                              ui::Node box = SingleImageLightboxView(*image);
                              return lightbox ? box.environmentObject(lightbox) : box;
                            },
                            {0.99})
                        .preference(contextMenuItemKey(), item);
    // Without a store nothing ever sets the image, so the chip stays in its loading state.
    if (!store) return chip;
    std::weak_ptr<ImageAttachmentViewModel> weakModel = model;
    return chip.onReceive([store, weakModel, attachment]() -> std::function<void()> {
      // std::function needs a copyable closure, so the subscription sits in a shared pointer that
      // the returned cancel closure keeps alive.
      auto s = std::make_shared<runtime::Cancellable>(
          store->assets().sink([weakModel, attachment](const std::vector<models::Asset>& assets) {
            auto m = weakModel.lock();
            if (!m) return;
            ui::withAnimation(ui::Animation::spring(0.5, 1),
                              [&] { ImageAttachmentView::applyAssets(assets, attachment, *m); });
          }));
      return [s] { s->cancel(); };
    });
  });
}

}  // namespace zorb::appui
