// ZorbScrollViewRepresentable and ZorbScrollItem: put declarative transcript
// content into the conversation scroll machinery and feed it measurements.
// The representable hosts the content in a ZorbScrollViewController (made
// once per identity) and gives the content the model in its environment;
// the content reports its own height at full width (before any minimum
// height) into `scrollContentSize`, defines the coordinate space items
// measure in (its origin is the top of the scrollable area), and is held
// at least `contentMinimumHeight` high, followed at most once per 0.1 s.
// Each ZorbScrollItem stores its last frame in that space under its id;
// frames are never removed.
//
// Declarative nodes; built and run on the main loop. A ZorbScrollItem only
// works below a ZorbScrollViewRepresentable, which provides the model.
//
//   Node transcript = ZorbScrollViewRepresentable(model, [=] {
//     return VStack(ForEach<Message>(messages, idOf, [](const Message& m) {
//       return ZorbScrollItem(m.id, MessageView(m));
//     }));
//   });
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/ui/zorb_scroll_view_model.h"
#include "platform/runtime/publisher.h"
#include "platform/ui/declarative/node.h"
#include "platform/ui/views/window.h"

namespace zorb::appui {

// The entry point: the controller with `content`; keyboard changes are
// followed when `keyboardInfo` is given.
ui::Node ZorbScrollViewRepresentable(
    std::shared_ptr<ZorbScrollViewModel> model, std::function<ui::Node()> content,
    std::optional<runtime::Publisher<ui::KeyboardNotification>> keyboardInfo = std::nullopt);

// The controller as a node: evaluates `content` once, when it is made.
ui::Node ZorbScrollViewControllerRepresentable(
    std::shared_ptr<ZorbScrollViewModel> model, std::function<ui::Node()> content,
    std::optional<runtime::Publisher<ui::KeyboardNotification>> keyboardInfo = std::nullopt);

// The measured and minimum-height frame around the user's content.
ui::Node ZorbScrollViewRepresentableContent(std::shared_ptr<ZorbScrollViewModel> model,
                                            std::function<ui::Node()> content);

ui::Node ZorbScrollItem(std::string id, ui::Node content);

}  // namespace zorb::appui
