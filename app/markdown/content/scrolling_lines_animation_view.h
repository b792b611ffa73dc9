// ScrollingLinesAnimationView: a small monospaced ticker of the newest lines
// of a streaming text. Each call of `update` with the whole text so far
// offers its newest non-blank line (indentation shown as one space per
// indentation level, the level's width fixed by the first indented line);
// at most one line per 0.15 s gets through, the latest, and older lines
// overtaken meanwhile are never shown. Each line fades in at the bottom
// while the lines move up 14 points; at most 30 stay. With the fade mask
// on, the top half is hidden and the lower half fades in.
//
// Lives on the main loop; made with `make`. The throttle and the fades run
// on the window's timeline (outside a window lines are added at once).
//
//   auto ticker = ScrollingLinesAnimationView::make();
//   ticker->update("def f():\n    return 1\n");
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/views/timeline.h"
#include "platform/ui/views/view.h"

namespace zorb::markdown {

class ScrollingLinesAnimationView : public ui::View {
 public:
  static constexpr double kLineHeight = 14;
  static constexpr double kBottomPadding = 6;
  static constexpr std::size_t kMaxNumberOfLines = 30;
  static constexpr double kThrottle = 0.15;

  static std::shared_ptr<ScrollingLinesAnimationView> make(const ui::Rect& frame = {});
  explicit ScrollingLinesAnimationView(const ui::Rect& frame);
  std::string className() const override { return "ScrollingLinesAnimationView"; }

  bool showsGradientMask = false;
  const std::vector<std::string>& currentLines() const { return currentLines_; }
  std::optional<std::size_t> codeTabWidth() const { return codeTabWidth_; }
  // The lines shown, oldest first.
  std::vector<std::string> shownLines() const;
  ui::View& contentView() { return *contentView_; }

  void update(const std::string& text);
  void updateGradientMask();
  // Adds one display line at once (what the throttle delivers).
  void addLine(const std::string& line);
  void layoutSubviews() override;

 private:
  void offer(std::string line);

  std::shared_ptr<ui::View> contentViewWrapper_;
  std::shared_ptr<ui::View> contentView_;
  std::shared_ptr<ui::View> gradientMask_;
  std::vector<std::string> currentLines_;
  std::optional<std::size_t> codeTabWidth_;
  const std::size_t adjustedTabWidth_ = 1;
  // Throttle state: the line waiting, and when a line last went through.
  std::optional<std::string> waiting_;
  std::optional<double> lastDelivery_;
  bool scheduled_ = false;
};

}  // namespace zorb::markdown
