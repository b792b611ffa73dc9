// ViewConstraints: what constraint-based layout knows of a view: the
// constraints installed on it, its content hugging and compression
// resistance, its layout margins and layout guides, and the problems the
// last layout pass met.
//
// Lives on the main loop, as a part of its View and never apart from it.
// The view owns its guides; a guide outliving the view forgets it.
//
//   label->setContentHuggingPriority(751, LayoutAxis::horizontal);
//   label->leadingAnchor()
//       .constraintEqualTo(view->layoutMarginsGuide()->leadingAnchor())
//       ->setActive(true);
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/core/edge_insets.h"
#include "platform/ui/core/rect.h"

namespace zorb::ui {

class LayoutConstraint;
class LayoutGuide;
class View;

enum class LayoutAxis { horizontal, vertical };

// Marks "no intrinsic size along this axis".
inline constexpr double kNoIntrinsicMetric = -1;

class ViewConstraints {
 public:
  ViewConstraints(const ViewConstraints&) = delete;
  ViewConstraints& operator=(const ViewConstraints&) = delete;

  // A new priority lays the view and its superview out again.
  double contentHuggingPriority(LayoutAxis axis) const { return settings().hugging[static_cast<int>(axis)]; }
  void setContentHuggingPriority(double p, LayoutAxis axis);
  double contentCompressionResistancePriority(LayoutAxis axis) const {
    return settings().compression[static_cast<int>(axis)];
  }
  void setContentCompressionResistancePriority(double p, LayoutAxis axis);
  // The view's intrinsic content size changed: it and its superview lay out
  // again, unless the view is sized from outside (below).
  void invalidateIntrinsicContentSize();
  // Whether the view's size and place come from outside any layout of its
  // superview's: an owner that measures the view anew whenever it may have
  // changed and sets its frame (a declarative host, for the text it shows).
  // A change of its intrinsic size then lays out neither the view nor its
  // superview, which have nothing to do for it; a frame of another size
  // that the owner then gives it marks it as any does. Off by default.
  bool isSizedFromOutside() const { return sizedFromOutside_; }
  void setSizedFromOutside(bool sized) { sizedFromOutside_ = sized; }
  // The smallest (compressed) or largest (expanded) size the constraints allow
  // for `target`; used by hosting code to measure constraint-based views.
  Size systemLayoutSizeFittingSize(Size target, double horizontalPriority = 1000,
                                   double verticalPriority = 1000);

  // Constraints this view holds (installed on it when activated).
  const std::vector<std::shared_ptr<LayoutConstraint>>& constraints() const { return settings().constraints; }
  // Problems met by the last layout pass (conflicting required constraints).
  const std::vector<std::string>& layoutIssues() const { return settings().layoutIssues; }

  EdgeInsets layoutMargins() const { return settings().layoutMargins; }
  void setLayoutMargins(const EdgeInsets& m);
  // Layout margins grow to cover the safe area when set.
  bool insetsLayoutMarginsFromSafeArea() const { return settings().insetsLayoutMarginsFromSafeArea; }
  void setInsetsLayoutMarginsFromSafeArea(bool insets) { editSettings().insetsLayoutMarginsFromSafeArea = insets; }
  bool preservesSuperviewLayoutMargins() const { return settings().preservesSuperviewLayoutMargins; }
  void setPreservesSuperviewLayoutMargins(bool preserves) { editSettings().preservesSuperviewLayoutMargins = preserves; }

  const std::shared_ptr<LayoutGuide>& safeAreaLayoutGuide();
  const std::shared_ptr<LayoutGuide>& layoutMarginsGuide();
  // Follows the window's simulated keyboard: bottom edge on the view's
  // bottom, top edge on the keyboard's top (or the safe area's bottom).
  const std::shared_ptr<LayoutGuide>& keyboardLayoutGuide();
  void addLayoutGuide(std::shared_ptr<LayoutGuide> guide);
  const std::vector<std::shared_ptr<LayoutGuide>>& layoutGuides() const { return settings().guides; }

 protected:
  ViewConstraints() = default;
  ~ViewConstraints();

 private:
  friend class View;
  friend class ConstraintEngine;

  View& self();
  // The view's side of LayoutConstraint::setActive.
  void install(const std::shared_ptr<LayoutConstraint>& c);
  void uninstall(const std::shared_ptr<LayoutConstraint>& c);
  // Lays out this view and its superview again.
  void relayoutWithSuperview();

  // What a view holds once anything of constraint-based layout is set on
  // it or asked of it; most views of a declarative tree never are, and a
  // pass over a large tree reads past these fields of every view.
  struct Settings {
    std::vector<std::string> layoutIssues;
    EdgeInsets layoutMargins{8, 8, 8, 8};
    double hugging[2] = {250, 250};
    double compression[2] = {750, 750};
    std::vector<std::shared_ptr<LayoutConstraint>> constraints;
    std::shared_ptr<LayoutGuide> safeAreaGuide;
    std::shared_ptr<LayoutGuide> marginsGuide;
    std::shared_ptr<LayoutGuide> keyboardGuide;
    std::vector<std::shared_ptr<LayoutGuide>> guides;
    bool insetsLayoutMarginsFromSafeArea = true;
    bool preservesSuperviewLayoutMargins = false;
  };
  // The settings, or the defaults when none were made.
  const Settings& settings() const { return settings_ ? *settings_ : kDefaultSettings; }
  // The settings, made on first use.
  Settings& editSettings() {
    if (!settings_) settings_ = std::make_unique<Settings>();
    return *settings_;
  }
  static const Settings kDefaultSettings;

  std::unique_ptr<Settings> settings_;
  bool sizedFromOutside_ = false;
};

}  // namespace zorb::ui
