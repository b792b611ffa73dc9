// StackView: lays out its arranged subviews in a row or a column with
// spacing, a distribution along the axis and an alignment across it.
// Hidden arranged views take no space.
//
// Lives on the main loop. Arranged views are also subviews.
//
// Along the axis each view gets the size it asks for (sizeThatFits with the
// cross size offered). With `fill`, space left over goes to the view with
// the lowest hugging priority, and a shortfall is taken from the view with
// the lowest compression resistance first (the last such view on ties).
//
//   auto row = std::make_shared<StackView>(std::vector<std::shared_ptr<View>>{icon, label});
//   row->axis = LayoutAxis::horizontal;
//   row->spacing = 8;
//   row->alignment = StackAlignment::center;
#pragma once

#include <map>
#include <memory>
#include <unordered_set>
#include <vector>

#include "platform/ui/views/view.h"

namespace zorb::ui {

enum class StackDistribution { fill, fillEqually, fillProportionally, equalSpacing, equalCentering };
enum class StackAlignment { fill, leading, firstBaseline, center, trailing, lastBaseline };
// Aliases for vertical stacks' cross axis.
inline constexpr StackAlignment kStackAlignmentTop = StackAlignment::leading;
inline constexpr StackAlignment kStackAlignmentBottom = StackAlignment::trailing;

class StackView : public View {
 public:
  explicit StackView(std::vector<std::shared_ptr<View>> arranged = {});
  std::string className() const override { return "StackView"; }

  const std::vector<std::shared_ptr<View>>& arrangedSubviews() const { return arranged_; }
  // Appends `v` (moved to the end when already arranged). Building a stack
  // of n fresh views takes time linear in n.
  void addArrangedSubview(std::shared_ptr<View> v);
  // Arranges `v` at `index` (clamped to the end), taking it from where it
  // was when already arranged; makes it a subview when it is not one.
  void insertArrangedSubview(std::shared_ptr<View> v, std::size_t index);
  // Stops arranging `v`; it stays a subview, as on the platform.
  void removeArrangedSubview(const View* v);

  LayoutAxis axis = LayoutAxis::vertical;
  StackDistribution distribution = StackDistribution::fill;
  StackAlignment alignment = StackAlignment::fill;
  double spacing = 0;
  bool isLayoutMarginsRelativeArrangement = false;
  void setCustomSpacing(double s, const View* after) { custom_[after] = s; setNeedsLayout(); }

  void layoutSubviews() override;
  Size sizeThatFits(Size size) const override;
  Size intrinsicContentSize() const override { return sizeThatFits({0, 0}); }

 private:
  std::vector<View*> visible() const;
  double spacingAfter(const View* v) const;
  Rect contentArea() const;
  std::vector<std::shared_ptr<View>> arranged_;
  std::map<const View*, double> custom_;
  // The views of arranged_, so that arranging a view need not look through
  // the list for an earlier place of it. Last: a layout pass never reads it.
  std::unordered_set<const View*> arrangedSet_;
};

}  // namespace zorb::ui
