// MessageCellDelegate: what a message cell asks of the conversation screen.
// The conversation screen implements it in its sheets part
// (TranscriptSheets, whose `asViewController` is the screen's controller);
// cells hold it weakly and do nothing of a kind that needs it once it is
// gone.
//
// Main loop only.
//
//   if (auto screen = delegate.lock()) screen->presentSheet(sheet);
#pragma once

#include <memory>

namespace zorb::chat {
class ChatViewModel;
}
namespace zorb::markdown {
struct MainScreenReading;
}
namespace zorb::ui {
class ViewController;
}

namespace zorb::conversation {

class ZorbThinkingViewModelWrapper;

class MessageCellDelegate {
 public:
  virtual ~MessageCellDelegate() = default;
  // The screen's chat view model; never null while the screen lives.
  virtual std::shared_ptr<chat::ChatViewModel> getChatViewModel() = 0;
  // The app-wide main view model.
  virtual std::shared_ptr<markdown::MainScreenReading> getMainViewModel() = 0;
  // Adopts `child` as a child controller; the cell then adds the child's
  // view to its own tree and tells the child it moved to its parent.
  virtual void addChild(std::shared_ptr<ui::ViewController> child) = 0;
  // Presents the reasoning sheet of a reply.
  virtual void presentReasoningView(std::shared_ptr<ZorbThinkingViewModelWrapper> wrapper) = 0;
  // Presents `controller` as a sheet (see presentAsSheet).
  virtual void presentSheet(std::shared_ptr<ui::ViewController> controller) = 0;
  // The screen's controller.
  virtual ui::ViewController& asViewController() = 0;
};

// How the screen presents the cells' sheets: a page sheet resting at the
// medium and then the large detent, with the grabber, animated.
void presentAsSheet(ui::ViewController& presenter, std::shared_ptr<ui::ViewController> controller);

}  // namespace zorb::conversation
