/*
 * Draws the Save and Download buttons as components that each keep a save model in their tree
 * state. The first build makes the model, later builds find it again and observe it, and the
 * model's state picks the spinner, the label's done flag and whether the button is disabled. A tap
 * goes back to the model through a weak pointer.
 */
#include "app/root/lightbox_save_buttons.h"

#include <memory>
#include <utility>

#include "app/conversation/artifacts/action_buttons.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::root {

using namespace ui::nodes;

ui::Node SaveImageView(runtime::MainLoop& loop, imagegen::SaveButtonServices services, ui::Image image, double size,
                       SaveButtonLabel content) {
  return Component([&loop, services = std::move(services), image = std::move(image), size,
                    content = std::move(content)](ui::BuildContext& ctx) {
    auto holder = ctx.state<std::shared_ptr<imagegen::SaveImageButton>>(nullptr);
    // Runs on the first build only, so the model keeps the services and picture it was made with,
    // and its progress survives redraws.
    if (!holder.get()) holder.set(std::make_shared<imagegen::SaveImageButton>(loop, services, image));
    auto model = holder.get();
    ctx.observe(model);
    // The tap handler goes into the node tree; held weakly, the model lives only as long as its
    // place there, and a late tap does nothing.
    std::weak_ptr<imagegen::SaveImageButton> weak = model;
    const auto state = model->state();
    return conversation::artifacts::ActionView(state == imagegen::ImageSaver::State::loading, size,
                                               [weak] {
                                                 if (auto m = weak.lock()) m->tap();
                                               },
                                               content(state == imagegen::ImageSaver::State::done))
        .disabled(state == imagegen::ImageSaver::State::loading);
  });
}

ui::Node DownloadImageView(runtime::MainLoop& loop, imagegen::SaveButtonServices services,
                           std::vector<models::GeneratedImage> images, DownloadProperties properties, double size,
                           SaveButtonLabel content) {
  return Component([&loop, services = std::move(services), images = std::move(images),
                    properties = std::move(properties), size, content = std::move(content)](ui::BuildContext& ctx) {
    auto holder = ctx.state<std::shared_ptr<imagegen::DownloadImageButton>>(nullptr);
    if (!holder.get()) {
      // Copies the captures instead of moving them, since this closure runs again at each build.
      holder.set(std::make_shared<imagegen::DownloadImageButton>(loop, services, images, properties));
    }
    auto model = holder.get();
    ctx.observe(model);
    std::weak_ptr<imagegen::DownloadImageButton> weak = model;
    const auto state = model->state();
    return conversation::artifacts::ActionView(state == imagegen::ImageSaver::State::loading, size,
                                               [weak] {
                                                 if (auto m = weak.lock()) m->tap();
                                               },
                                               content(state == imagegen::ImageSaver::State::done))
        .disabled(model->isDisabled())
        .onChange<std::vector<models::GeneratedImage>>(
            images, [weak](const std::vector<models::GeneratedImage>&, const std::vector<models::GeneratedImage>& now) {
              // The model is made once and would keep its first pictures, so a changed list has to
              // be handed to it here.
              if (auto m = weak.lock()) m->imagesChanged(now);
            });
  });
}

}  // namespace zorb::root
