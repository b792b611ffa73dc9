/*
 * Builds the declarative side of the transcript: a hosted scroll controller around a tree that
 * reports its own size. The measured size goes to the model, and the minimum height the model
 * derives comes back as component state and becomes the tree's minimum frame. Items inside the
 * tree report their frames to the same model, which they find through the environment.
 */
#include "app/ui/zorb_scroll_view_representable.h"

#include <chrono>

#include "app/ui/view_frame_readers.h"
#include "app/ui/zorb_scroll_view_controller.h"
#include "platform/ui/declarative/hosted_controller.h"
#include "platform/ui/declarative/hosting_view.h"

namespace zorb::appui {

using namespace std::chrono_literals;
using namespace ui::nodes;

ui::Node ZorbScrollViewRepresentable(std::shared_ptr<ZorbScrollViewModel> model, std::function<ui::Node()> content,
                                     std::optional<runtime::Publisher<ui::KeyboardNotification>> keyboardInfo) {
  auto inner = [model, content = std::move(content)] {
    // Placed in the environment so that ZorbScrollItem can find the model from inside the content.
    return ZorbScrollViewRepresentableContent(model, content).environmentObject(model);
  };
  return ZorbScrollViewControllerRepresentable(model, inner, std::move(keyboardInfo));
}

ui::Node ZorbScrollViewControllerRepresentable(std::shared_ptr<ZorbScrollViewModel> model,
                                               std::function<ui::Node()> content,
                                               std::optional<runtime::Publisher<ui::KeyboardNotification>> keyboardInfo) {
  return HostedController([model = std::move(model), content = std::move(content),
                           keyboardInfo = std::move(keyboardInfo)]() -> std::shared_ptr<ui::ViewController> {
    auto hosting = std::make_shared<ui::HostingController>(content());
    // The scroll view insets the content; the hosted tree takes its whole view.
    hosting->hostingView().respectsSafeArea = false;
    return std::make_shared<ZorbScrollViewController>(model, hosting, keyboardInfo);
  });
}

ui::Node ZorbScrollViewRepresentableContent(std::shared_ptr<ZorbScrollViewModel> model,
                                            std::function<ui::Node()> content) {
  return Component([model = std::move(model), content = std::move(content)](ui::BuildContext& ctx) {
    auto contentMinimumHeight = ctx.state<std::optional<double>>(std::nullopt);
    std::weak_ptr<ZorbScrollViewModel> weak = model;
    // The size is read inside the minimum-height frame, so it reports the content's own height;
    // read outside, the minimum would feed back into the measurement it is combined with.
    ui::Node measured =
        instantSizeReader(content().maxWidth().fixedSize(false, true),
                          [weak](ui::Size size) {
                            if (auto m = weak.lock()) m->scrollContentSize.send(size);
                          })
            .coordinateSpace(model->options.contentCoordinateSpaceIdentifier)
            .frame(std::nullopt, std::nullopt, std::nullopt, contentMinimumHeight.get(), std::nullopt, std::nullopt,
                   ui::Alignment::top());
    return ColorNode(ui::Color::clear())
        .overlay(measured, ui::Alignment::top())
        .onReceive([model, contentMinimumHeight]() -> std::function<void()> {
          // Values arriving in quick succession are thinned to one per 100 ms, since setting the
          // state rebuilds this component.
          auto subscription = std::make_shared<runtime::Cancellable>(
              model->contentMinimumHeight.throttle(100ms, model->loop(), /*latest=*/true)
                  .sink([contentMinimumHeight](const std::optional<double>& h) { contentMinimumHeight.set(h); }));
          return [subscription] { subscription->cancel(); };
        });
  });
}

ui::Node ZorbScrollItem(std::string id, ui::Node content) {
  return Component([id = std::move(id), content = std::move(content)](ui::BuildContext& ctx) {
    auto model = ctx.environmentObject<ZorbScrollViewModel>();
    if (!model) return content;  // only placed below a representable
    std::weak_ptr<ZorbScrollViewModel> weak = model;
    // Uses the space named around the measured content, so frames do not shift as the transcript
    // scrolls.
    return readFrame(content, ui::CoordinateSpace::named(model->options.contentCoordinateSpaceIdentifier),
                     [weak, id](ui::Rect frame) {
                       // The model's alignment commands look frames up by this id, so two items
                       // sharing one id would overwrite each other's frame.
                       if (auto m = weak.lock()) m->itemIDToFrame[id] = frame;
                     });
  });
}

}  // namespace zorb::appui
