// A conversation screen for the cells' tests: a view controller that takes
// the cells' requests and records them, answering with the chat view model
// it is given (none by default).
#pragma once

#include <memory>
#include <vector>

#include "app/conversation/cells/message_cell_delegate.h"
#include "app/markdown/content/main_screen_reading.h"
#include "platform/ui/views/view_controller.h"

namespace zorb::conversation::testing {

class MessageCellTestHost : public ui::ViewController, public MessageCellDelegate {
 public:
  std::shared_ptr<chat::ChatViewModel> chatViewModel;
  std::shared_ptr<markdown::MainScreenReading> mainViewModel = std::make_shared<markdown::MainScreenReading>();
  std::vector<std::shared_ptr<ZorbThinkingViewModelWrapper>> reasoningPresented;

  std::shared_ptr<chat::ChatViewModel> getChatViewModel() override { return chatViewModel; }
  std::shared_ptr<markdown::MainScreenReading> getMainViewModel() override { return mainViewModel; }
  void addChild(std::shared_ptr<ui::ViewController> child) override { ui::ViewController::addChild(std::move(child)); }
  void presentReasoningView(std::shared_ptr<ZorbThinkingViewModelWrapper> wrapper) override {
    reasoningPresented.push_back(std::move(wrapper));
  }
  void presentSheet(std::shared_ptr<ui::ViewController> controller) override {
    presentAsSheet(*this, std::move(controller));
  }
  ui::ViewController& asViewController() override { return *this; }
};

}  // namespace zorb::conversation::testing
