/*
 * Shows a heading and one label per listed conversation. The controller subscribes to the store's
 * list as its view loads and turns each snapshot into titles; the view replaces its labels with
 * them and places them at its next layout pass.
 */
#include "app/shell/main/sidebar_placeholder.h"

#include "platform/ui/core/system_color.h"
#include "platform/ui/views/label.h"

namespace zorb::shell {

namespace {

// The history fills the sidebar page (70 % of the width) at the leading
// edge; the rest of the container stays clear over the chat.
class HistoryView final : public ui::View {
 public:
  HistoryView() {
    panel_->backgroundColor = ui::Color::system(ui::SystemColor::secondarySystemBackground);
    addSubview(panel_);
    heading_->setFont(ui::Font::preferred(ui::TextStyle::title2).bold());
    heading_->setText("Chats");
    panel_->addSubview(heading_);
  }
  std::string className() const override { return "SidebarPlaceholderView"; }

  // Builds the rows anew for each list instead of matching old and new ones. The old labels must
  // leave the panel before `rows_` is cleared, since nothing could remove them afterwards. The new
  // ones have no frame until the layout asked for at the end.
  void setTitles(const std::vector<std::string>& titles) {
    for (auto& row : rows_) row->removeFromSuperview();
    rows_.clear();
    for (const auto& title : titles) {
      auto row = std::make_shared<ui::Label>();
      row->setFont(ui::Font::preferred(ui::TextStyle::body));
      row->setText(title);
      panel_->addSubview(row);
      rows_.push_back(row);
    }
    setNeedsLayout();
  }

  void layoutSubviews() override {
    ui::View::layoutSubviews();
    const ui::Rect b = bounds();
    const double width = b.width() * 0.7;
    panel_->setFrame({0, 0, width, b.height()});
    double y = safeAreaInsets().top + 16;
    heading_->setFrame({20, y, width - 40, 34});
    y += 50;
    // Rows are 24 high at a pitch of 38, which leaves 14 between them.
    for (auto& row : rows_) {
      row->setFrame({20, y, width - 40, 24});
      y += 38;
    }
  }

 private:
  std::shared_ptr<ui::View> panel_ = std::make_shared<ui::View>();
  std::shared_ptr<ui::Label> heading_ = std::make_shared<ui::Label>();
  std::vector<std::shared_ptr<ui::Label>> rows_;
};

class SidebarPlaceholderController final : public ui::ViewController {
 public:
  explicit SidebarPlaceholderController(std::shared_ptr<chat::ConversationsManager> store) : store_(std::move(store)) {}
  std::string className() const override { return "SidebarViewController"; }

  void loadView() override {
    // Set before the store check, so that without a store the page still shows its heading.
    setView(history_);
    if (!store_) return;
    auto history = history_;
    // The closure holds the view, not the controller, so the subscription does not keep its own
    // owner alive.
    subscription_ = store_->list().conversations().sink([history](const chat::ConversationListSnapshot& list) {
      std::vector<std::string> titles;
      for (const auto& c : *list) {
        // A conversation without an id is left out; an untitled one with an id gets the stock
        // title.
        if (c.conversationID) titles.push_back(c.title.empty() ? "New conversation" : c.title);
      }
      history->setTitles(titles);
    });
  }

 private:
  std::shared_ptr<chat::ConversationsManager> store_;
  std::shared_ptr<HistoryView> history_ = std::make_shared<HistoryView>();
  runtime::Cancellable subscription_;
};

}  // namespace

std::shared_ptr<ui::ViewController> makeSidebarPlaceholder(const std::shared_ptr<MainViewModel>& mainViewModel) {
  return std::make_shared<SidebarPlaceholderController>(mainViewModel->conversationsManager());
}

}  // namespace zorb::shell
