// SiblingSwitcherActionView: the "‹ 2/3 ›" control under a message that has
// several versions. The chevron that has nowhere to go is disabled and
// shown at half opacity; a press on an enabled chevron runs the owner's
// `forward` or `backward` action. The view never changes its own index:
// the owner switches versions and calls `update`.
//
// Lives on the main loop. Owners set the actions holding themselves weakly.
//
//   auto switcher = std::make_shared<SiblingSwitcherActionView>(3, 1);
//   switcher->forward = [weak] { if (auto c = weak.lock()) c->next(); };
//   switcher->sizeToFit();
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/ui/kit/zb_button.h"
#include "platform/ui/views/label.h"
#include "platform/ui/views/view.h"

namespace zorb::appui {

class SiblingSwitcherActionView : public ui::View {
 public:
  SiblingSwitcherActionView(int siblings, int currentIndex);
  std::string className() const override { return "SiblingSwitcherActionView"; }

  int siblings() const { return siblings_; }
  int currentIndex() const { return currentIndex_; }
  ui::Label& label() const { return *label_; }
  ZBButton& forwardButton() const { return *forwardButton_; }
  ZBButton& backwardButton() const { return *backwardButton_; }

  std::function<void()> forward;
  std::function<void()> backward;
  const double spacing = 8;

  // Shows the counter and the chevrons' enabled state for the new values;
  // neither resizes the buttons nor asks for layout.
  virtual void update(int siblings, int currentIndex);

  // Backward chevron, counter and forward chevron in one row from the left
  // edge, each centred vertically; the counter is measured again, since the
  // window's fonts may differ from those it was first measured with.
  void layoutSubviews() override;
  // The three widths side by side, and the height of the taller of the
  // counter and the buttons (30 after creation), so that the row holds the
  // buttons it takes touches for; the proposal is ignored.
  ui::Size sizeThatFits(ui::Size size) const override;

  void pressedForwardButton();
  void pressedBackwardButton();

 private:
  void showState();
  int siblings_;
  int currentIndex_;
  std::shared_ptr<ui::Label> label_;
  std::shared_ptr<ZBButton> forwardButton_;
  std::shared_ptr<ZBButton> backwardButton_;
  bool targetsAdded_ = false;
  void didMoveToSuperview() override;
  // The counter's size as the fonts of the view's window measure it.
  ui::Size counterSize() const;
};

}  // namespace zorb::appui
