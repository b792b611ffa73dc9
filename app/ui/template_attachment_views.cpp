/*
 * Builds the tiles a person taps to add an attachment and turns each pick into a filled template.
 * TemplateAttachmentView chooses a builder from the template kind; the builder takes the
 * AttachmentComposer from the environment, keeps a presentation flag in view state and draws
 * through TemplateAttachmentViewContent, whose action raises that flag. The camera and photos
 * tiles store the pick in state and fill from a change handler, while the files tile fills
 * straight from the picker's callback. The attachment's localID names the template to fill, and a
 * pick made without a composer is dropped.
 */
#include "app/ui/template_attachment_views.h"

#include <algorithm>
#include <optional>

#include "app/ui/attachment_composer.h"
#include "app/ui/button_view.h"
#include "app/ui/document_picker.h"
#include "app/ui/error_alert.h"
#include "app/ui/template_attachment_filling.h"
#include "app/ui/ui_platform_image.h"
#include "platform/ui/declarative/gradients.h"
#include "platform/ui/declarative/hosted_controller.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/image_picker_controller.h"
#include "platform/ui/views/photos_picker_controller.h"
#include "platform/ui/views/window.h"

namespace zorb::appui {

using namespace ui::nodes;
using models::FileMimeType;
using models::MessageAttachmentSource;

namespace {

// The tile's text size relative to the default, for its scaled spacing.
double textScale(ui::BuildContext& ctx) {
  const auto category = ctx.traits().preferredContentSizeCategory;
  // A ratio, not a size: when body text stands at 1.5 times its default, this is 1.5 and the
  // tiles' base spacing of 12 becomes 18.
  return ui::pointSize(ui::TextStyle::body, category) / ui::defaultPointSize(ui::TextStyle::body);
}

// Weak, so the file picker's callback can hold the window without prolonging its life. The result
// is empty when the context has no window, and lock() then gives null.
std::weak_ptr<ui::View> windowOf(ui::BuildContext& ctx) {
  ui::Window* w = ctx.window();
  return w ? std::weak_ptr<ui::View>(w->sharedSelf()) : std::weak_ptr<ui::View>();
}

// The tile's symbol: medium weight at the title-3 size, which follows the
// user's text size.
ui::Node symbol(const std::string& name) {
  // The text size category comes from a build context, which the caller, body(), does not have;
  // the Component supplies one. The name is captured by value because the closure can outlive this
  // call.
  return Component([name](ui::BuildContext& ctx) {
    const double size = ui::pointSize(ui::TextStyle::title3, ctx.traits().preferredContentSizeCategory);
    return ImageNode(ui::Image::systemNamed(name, size))
        .font(ui::Font::preferred(ui::TextStyle::title3))
        .fontWeight(ui::FontWeight::medium);
  });
}

ui::Color teal() { return ui::Color::system(ui::SystemColor::systemTeal); }
ui::Color blue() { return ui::Color::system(ui::SystemColor::systemBlue); }
ui::Color purple() { return ui::Color::system(ui::SystemColor::systemPurple); }

}  // namespace

ui::Node TemplateAttachmentViewContent::body() const {
  ui::ShapeSpec outline{ui::ShapeKind::roundedRectangle, attachmentCornerRadius, true};
  // The order of modifiers matters: the opacity comes before the overlay, so it fades the gradient
  // alone and leaves the icon and title at full strength. The outline is laid over the finished
  // label.
  ui::Node label =
      StandardGradient(color)
          .opacity(0.05)
          .overlay(VStack({.alignment = ui::HorizontalAlignment::center, .spacing = verticalSpacing},
                          {symbol(icon), Text(isExpandedHorizontally ? expandedTitle : title)}))
          .foregroundColor(color)
          .overlay(ShapeNode(outline).stroke(color, 0.5));
  // The closure holds a copy of the function rather than `this`: the builders call body() on a
  // local content object that is gone by the time of a tap. An empty action makes the tap do
  // nothing.
  auto run = action;
  return Button(label, [run] {
           if (run) run();
         })
      .buttonStyle(PlainButtonStyle());
}

const ui::EnvironmentKey<std::function<featureflags::ParameterStore()>>& compositionParameterStoreKey() {
  // The default is an empty function, so a reader must test it before the call, as
  // FilesTemplateAttachmentView does.
  static const ui::EnvironmentKey<std::function<featureflags::ParameterStore()>> key{"compositionParameterStore", {}};
  return key;
}

ui::Node CameraTemplateAttachmentView(models::MessageAttachment attachment) {
  return Component([attachment = std::move(attachment)](ui::BuildContext& ctx) {
    auto composer = ctx.environmentObject<AttachmentComposer>();
    auto isPresented = ctx.state<bool>(false);
    auto selectedImage = ctx.state<std::optional<ui::Image>>(std::nullopt);
    // The values are matched to the struct's fields by position. Reordering the fields there would
    // change the meaning here, and the two titles, both strings, would swap without a compile
    // error.
    TemplateAttachmentViewContent content{ctx.environment(attachmentCornerRadiusKey()),
                                          teal(),
                                          "camera",
                                          "Take photo",
                                          "Tap to take photo",
                                          attachment.isExpandedHorizontally,
                                          [isPresented] { isPresented.set(true); },
                                          12 * textScale(ctx)};
    auto camera = [selectedImage, isPresented] {
      // The camera writes the photo taken and closes itself.
      return HostedController([selectedImage, isPresented] {
               // The callbacks capture state handles and not the picker itself, so the picker does
               // not end up owning a reference to itself.
               auto picker = std::make_shared<ui::ImagePickerController>();
               picker->sourceType = ui::ImagePickerController::SourceType::camera;
               picker->allowsEditing = false;
               picker->didFinishPicking = [selectedImage, isPresented](const ui::Image& photo) {
                 selectedImage.set(photo);
                 isPresented.set(false);
               };
               // Cancelling leaves selectedImage as it was, so the change handler below gets no
               // new photo to attach.
               picker->didCancel = [isPresented] { isPresented.set(false); };
               return picker;
             })
          .background(ColorNode(ui::Color::black()))
          .ignoresSafeArea();
    };
    std::string localID = attachment.localID;
    return content.body()
        .fullScreenCover(isPresented.binding(), camera)
        .onChange<std::optional<ui::Image>>(
            selectedImage.get(), [composer, localID](const std::optional<ui::Image>&, const std::optional<ui::Image>& image) {
              // The unnamed first parameter is the old value. The state starts as nullopt, which
              // stands for no photo yet and must not reach the dereference below.
              if (!image || !composer) return;
              TemplateAttachmentFilling::fill(*composer, localID,
                                              MessageAttachmentSource::platformImage(std::make_shared<UIPlatformImage>(*image)),
                                              FileMimeType(FileMimeType::Kind::image_jpg), /*requestTextFocus=*/false);
            });
  });
}

ui::Node PhotosTemplateAttachmentView(models::MessageAttachment attachment) {
  return Component([attachment = std::move(attachment)](ui::BuildContext& ctx) {
    auto composer = ctx.environmentObject<AttachmentComposer>();
    auto isPresented = ctx.state<bool>(false);
    auto photosPickerItem = ctx.state<std::optional<models::PhotosPickerItem>>(std::nullopt);
    TemplateAttachmentViewContent content{ctx.environment(attachmentCornerRadiusKey()),
                                          purple(),
                                          "photo.badge.plus",
                                          "Attach photo",
                                          "Tap to attach photo",
                                          attachment.isExpandedHorizontally,
                                          [isPresented] { isPresented.set(true); },
                                          12 * textScale(ctx)};
    auto library = [photosPickerItem] {
      return HostedController([photosPickerItem] {
        auto picker = std::make_shared<ui::PhotosPickerController>();
        picker->filter = ui::PhotosPickerController::Filter::images;
        picker->didFinishPicking = [photosPickerItem](const std::vector<std::string>& ids) {
          // An empty list, meaning nothing was chosen, leaves the stored item alone, so no fill
          // follows. Of several ids the first one counts.
          if (!ids.empty()) photosPickerItem.set(models::PhotosPickerItem{ids.front()});
        };
        return picker;
      });
    };
    std::string localID = attachment.localID;
    return content.body()
        .sheet(isPresented.binding(), library)
        .onChange<std::optional<models::PhotosPickerItem>>(
            photosPickerItem.get(),
            [composer, localID](const std::optional<models::PhotosPickerItem>&,
                                const std::optional<models::PhotosPickerItem>& item) {
              if (!item || !composer) return;
              // The selection is read when the pick arrives, not when the tile was built, so
              // photos attached in between are also found. A duplicate leaves the template
              // unfilled.
              const auto attached = composer->photosPickerSelection();
              if (std::find(attached.begin(), attached.end(), *item) != attached.end()) return;  // already attached
              TemplateAttachmentFilling::fill(*composer, localID, MessageAttachmentSource::photosPickerItem(*item),
                                              FileMimeType(FileMimeType::Kind::image_jpg), /*requestTextFocus=*/false);
            });
  });
}

ui::Node FilesTemplateAttachmentView(models::MessageAttachment attachment) {
  return Component([attachment = std::move(attachment)](ui::BuildContext& ctx) {
    auto composer = ctx.environmentObject<AttachmentComposer>();
    auto isPresented = ctx.state<bool>(false);
    auto storeOf = ctx.environment(compositionParameterStoreKey());
    // Holds the store by value so that the pointer passed below stays valid during the call. With
    // no provider in the environment it stays empty and null is passed, which selects the default
    // types. The types are worked out again on each build.
    std::optional<featureflags::ParameterStore> store;
    if (storeOf) store = storeOf();
    auto contentTypes = TemplateAttachmentFilling::allowedContentTypes(store ? &*store : nullptr);
    TemplateAttachmentViewContent content{ctx.environment(attachmentCornerRadiusKey()),
                                          blue(),
                                          "document.badge.plus",
                                          "Attach file",
                                          "Tap to attach file",
                                          attachment.isExpandedHorizontally,
                                          [isPresented] { isPresented.set(true); },
                                          12 * textScale(ctx)};
    std::string localID = attachment.localID;
    auto window = windowOf(ctx);
    return documentPicker(content.body(),
                          {.isPresented = isPresented.binding(),
                           .contentTypes = contentTypes,
                           .allowsMultipleSelection = false,
                           .onPickerResult = [composer, localID, window](const std::vector<std::string>& urls) {
                             if (urls.empty() || !composer) return;
                             const std::string& url = urls.front();
                             // This test must come first: the fill below dereferences
                             // FileMimeType::fromURL(url) without a check and relies on a URL that
                             // has no type being turned away here.
                             if (auto message = TemplateAttachmentFilling::unsupportedFileTypeMessage(url)) {
                               auto w = window.lock();
                               // The downcast holds because windowOf stores nothing but a
                               // ui::Window; a window that has since gone gives null.
                               presentErrorAlert(static_cast<ui::Window*>(w.get()), *message);
                               return;
                             }
                             TemplateAttachmentFilling::fill(*composer, localID, MessageAttachmentSource::fileURL(url),
                                                             *FileMimeType::fromURL(url), /*requestTextFocus=*/true);
                           }});
  });
}

ui::Node TemplateAttachmentView(const models::MessageAttachment& attachment) {
  if (!attachment.source) return EmptyNode();
  auto kind = attachment.source->templateKind();
  if (!kind) return EmptyNode();
  switch (*kind) {
    case MessageAttachmentSource::TemplateKind::camera: return CameraTemplateAttachmentView(attachment);
    case MessageAttachmentSource::TemplateKind::photos: return PhotosTemplateAttachmentView(attachment);
    case MessageAttachmentSource::TemplateKind::files: return FilesTemplateAttachmentView(attachment);
  }
  // Reached for a kind that matches no case, so that every path returns a node.
  return EmptyNode();
}

}  // namespace zorb::appui
