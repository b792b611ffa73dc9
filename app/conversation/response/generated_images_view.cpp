/*
 * Lays out a reply's generated pictures as equally proportioned tiles and connects them to the
 * lightbox. GeneratedImagesView keeps one view model for its lifetime, which holds the downloaded
 * pictures by image ID and the selected index; tiles reach it through bindings, and the lightbox
 * gets it directly. A picture arriving through a binding is stored first and may then change the
 * ratio that the tiles share. Each tile separately follows the reply's state, because an
 * unfinished image is veiled only once the reply has ended.
 */
#include "app/conversation/response/generated_images_view.h"

#include <algorithm>
#include <memory>

#include "app/conversation/response/reply_services.h"
#include "app/conversation/message/zorb_message_view_model.h"
#include "app/conversation/response/streaming_image_view.h"
#include "app/ui/button_view.h"
#include "app/ui/flow_layouts.h"
#include "app/ui/generated_images_view_model.h"
#include "app/ui/image_lightbox_view.h"
#include "platform/ui/core/font.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::conversation::reply {

using message::ZorbMessageViewModel;

using namespace ui::nodes;
using ui::Node;
using Case = models::Message::State::Case;

// A progress above 1 (out of range) counts as complete, like 1.
bool isComplete(const models::GeneratedImage& image) { return !image.progress || *image.progress >= 1.0; }
// An image without a progress is not unfinished: 0.4 gives true, while 1.0 or no value gives
// false.
bool isUnfinished(const models::GeneratedImage& image) { return image.progress && *image.progress < 1.0; }

// Moderation veils at once, whatever the reply is doing. Otherwise the reply must have ended, so
// an unknown state, as before the first message update, leaves an unfinished image unveiled.
bool isVeiled(const models::GeneratedImage& image, const std::optional<models::Message::State>& replyState) {
  if (image.moderated) return true;
  const bool ended = replyState && (replyState->is(Case::failed) || replyState->is(Case::finished));
  return ended && isUnfinished(image);
}

std::optional<double> aspectRatioFromPicture(const models::GeneratedImage& image, ui::Size size) {
  if (!image.progress || *image.progress <= 0 || size.width <= 0 || size.height <= 0) return std::nullopt;
  return size.width / (size.height / std::min(*image.progress, 1.0));
}

namespace {

ui::Node GeneratedImageView(const models::GeneratedImage& image, double aspectRatio,
                            ui::Binding<std::optional<ui::Image>> downloadedImage, std::function<void()> onImageSelected) {
  return Component([image, aspectRatio, downloadedImage, onImageSelected](ui::BuildContext& ctx) {
    auto model = ctx.environmentObject<ZorbMessageViewModel>();
    // Empty until the subscription below delivers a message, and stays empty when the environment
    // has no view model; then only moderation can veil the tile.
    auto messageState = ctx.state<std::optional<models::Message::State>>(std::nullopt);
    const bool veiled = isVeiled(image, messageState.get());
    // Taken from the original image, not from the copy whose progress is reset below. That copy
    // would count as complete and make an abandoned picture tappable.
    const bool complete = isComplete(image);
    auto action = [image, complete, onImageSelected] {
      if (image.moderated || !complete) return;
      if (onImageSelected) onImageSelected();
    };
    const auto shape = ui::ShapeSpec{.kind = ui::ShapeKind::roundedRectangle, .cornerRadius = 12, .continuous = true};
    // A veiled unfinished image will get no more of its picture: what came
    // shows as a still filling the tile, under the veil, rather than a reveal
    // frozen part-way over an empty frosted lower part.
    models::GeneratedImage shown = image;
    if (veiled && isUnfinished(image)) shown.progress.reset();
    Node button = VStack({appui::ButtonView(action,
                                            [shown, downloadedImage, complete](bool pressed) {
                                              const bool react = pressed && complete;
                                              return StreamingImageRepresentationView(shown, downloadedImage)
                                                  .opacity(react ? 0.75 : 1)
                                                  .scaleEffect(react ? 0.95 : 1);
                                            })
                              .blur(veiled ? 20 : 0)});
    // A clear box of the tile's ratio sizes the tile; the picture fills it.
    Node tile = ColorNode(ui::Color::clear())
                    .aspectRatio(aspectRatio, false)
                    .overlay(button)
                    .clipShape(shape)
                    .overlay(ShapeNode(shape).stroke(ui::Color::dynamic(ui::Color(0, 0, 1, 0.1), ui::Color(0, 0, 1, 0.05)), 0.75))
                    .overlay(veiled ? ImageNode(ui::Image::systemNamed("eye.slash", 22))
                                          .font(ui::Font::preferred(ui::TextStyle::title2))
                                          .opacity(0.25)
                                          .accessibilityIdentifier("ImageVeil")
                                    : EmptyNode())
                    .accessibilityIdentifier("GeneratedImageTile");
    if (!model) return tile;
    return tile.onReceive([model, messageState] {
      // The subscription sits behind a shared pointer so that the returned cancel closure can own
      // it and stay copyable.
      auto sub = std::make_shared<runtime::Cancellable>(
          model->messageUpdate.removeDuplicates().sink([messageState](const models::Message& m) {
            // Messages change for many reasons while streaming; setting only a differing state
            // spares the tile needless rebuilds.
            if (!messageState.get() || !(*messageState.get() == m.state)) messageState.set(m.state);
          }));
      return [sub] { sub->cancel(); };
    });
  });
}

}  // namespace

ui::Node GeneratedImagesView(const std::vector<models::GeneratedImage>& generatedImages) {
  return Component([generatedImages](ui::BuildContext& ctx) {
    auto messageModel = ctx.environmentObject<ZorbMessageViewModel>();
    auto isPresented = ctx.state<bool>(false);
    // Component state holds a pointer to this box, so the model can be filled in during a build by
    // writing through the pointer, without setting state in the middle of that build.
    struct Holder {
      std::shared_ptr<appui::GeneratedImagesViewModel> model;
    };
    auto holder = ctx.state<std::shared_ptr<Holder>>(std::make_shared<Holder>()).get();
    // Created on the first build only. Later builds reuse it, which keeps the downloaded pictures
    // and the selection; new image lists reach it through onChange below.
    if (!holder->model) holder->model = appui::GeneratedImagesViewModel::forImages(generatedImages);
    auto model = holder->model;
    ctx.observe(model);
    auto aspectRatio = ctx.state<std::optional<double>>(std::nullopt);
    const double ratio = aspectRatio.get().value_or(kDefaultImageAspectRatio);

    std::vector<Node> children;
    for (std::size_t i = 0; i < generatedImages.size(); ++i) {
      const auto& image = generatedImages[i];
      // The bindings and tap closures hold the model weakly. Once it is gone, reads give no
      // picture and writes are dropped.
      std::weak_ptr<appui::GeneratedImagesViewModel> weak = model;
      ui::Binding<std::optional<ui::Image>> binding(
          [weak, id = image.id]() -> std::optional<ui::Image> {
            auto m = weak.lock();
            if (!m) return std::nullopt;
            auto it = m->downloadedImages.get().find(id);
            return it == m->downloadedImages.get().end() ? std::nullopt : std::optional<ui::Image>(it->second);
          },
          [weak, image, aspectRatio](std::optional<ui::Image> picture) {
            auto m = weak.lock();
            // Writing an empty value does not remove a stored picture; it is ignored.
            if (!m || !picture) return;
            m->store(image.id, *picture);
            // A placeholder symbol says nothing of the final picture's shape.
            if (picture->isSymbol()) return;
            // The ratio belongs to the whole view, so one partial picture reshapes all tiles. A
            // 1024 by 512 picture at progress 0.5 gives 1024 / 1024 = 1. An image with no progress
            // yields nothing and leaves the ratio alone.
            if (auto r = aspectRatioFromPicture(image, picture->size())) aspectRatio.set(*r);
          });
      children.push_back(GeneratedImageView(image, ratio, binding,
                                            [weak, isPresented, i] {
                                              // The index is set before the sheet is presented, so
                                              // the lightbox finds the tapped picture already
                                              // selected in the model.
                                              if (auto m = weak.lock()) m->selectedImageIndex.set(static_cast<int>(i));
                                              isPresented.set(true);
                                            })
                             .id(image.id));
    }
    // An empty list also takes the waterfall branch, with no children.
    Node layout = generatedImages.size() == 1
                      ? VStack(std::move(children))
                      : LayoutNode(std::make_shared<appui::VerticalWaterfallLayout>(2, 8.0, 8.0), std::move(children));
    std::optional<std::string> responseID = messageModel ? messageModel->messageUpdate.value().responseID : std::nullopt;
    layout = layout.transition(ui::AnyTransition::opacity().combined(ui::AnyTransition::scale(0.85)))
                 .sheet(isPresented.binding(), [model, responseID] { return appui::ImageLightboxView(responseID, model); },
                        {0.99})
                 .onChange<std::vector<models::GeneratedImage>>(
                     generatedImages, [model](const auto&, const std::vector<models::GeneratedImage>& now) {
                       // Without this the model would keep the list it was created with, and the
                       // lightbox would miss images added later.
                       model->generatedImages.set(now);
                     });
    if (!messageModel) return layout;
    return layout.onReceive([messageModel, aspectRatio] {
      auto sub = std::make_shared<runtime::Cancellable>(
          messageModel->messageUpdate.removeDuplicates().sink([aspectRatio](const models::Message& m) {
            // A message that names no ratio keeps the current one. This and the picture binding
            // write the same state, so the latest write wins.
            if (m.imageGenerationTargetAspectRatio && aspectRatio.get() != m.imageGenerationTargetAspectRatio) {
              aspectRatio.set(*m.imageGenerationTargetAspectRatio);
            }
          }));
      return [sub] { sub->cancel(); };
    });
  });
}

}  // namespace zorb::conversation::reply
