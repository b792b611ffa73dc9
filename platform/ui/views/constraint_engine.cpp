#include "platform/ui/views/constraint_engine.h"

#include <cmath>
#include <map>
#include <optional>

#include "platform/ui/views/layout_guide.h"
#include "platform/ui/views/scroll_view.h"
#include "platform/ui/views/view.h"

namespace zorb::ui {

namespace {

long gActiveConstraints = 0;
// Whether any layout has reported an issue; until one has, no view holds
// issues to clear.
bool gIssuesReported = false;

double tidy(double v) { return std::round(v * 1e6) / 1e6; }

// The four variables of a solved item, or the constants of a fixed one,
// in the coordinates of the view being laid out.
struct ItemBox {
  Expression x, y, w, h;
  Variable vx, vy, vw, vh;
  bool solved = false;
  bool solvedSize = false;  // fitting: the root's own size
  View* view = nullptr;      // a solved view
  LayoutGuide* guide = nullptr;  // a solved guide
  ScrollView* contentOf = nullptr;  // the content guide of this scroll view
};

class Pass {
 public:
  Pass(View& root, std::optional<Size> fitting, double hp, double vp)
      : root_(root), fitting_(fitting), hp_(hp), vp_(vp) {
    rtl_ = root.traitCollection().layoutDirection == LayoutDirection::rightToLeft;
  }

  // Gathers the constraints that this pass owns: those held by the view,
  // its subviews and their subviews whose items all lie in this subtree and
  // whose nearest common ancestor is the view.
  void gather() {
    collect(root_);
    for (auto& child : root_.subviews()) {
      collect(*child);
      for (auto& grandchild : child->subviews()) collect(*grandchild);
    }
  }

  bool empty() const { return constraints_.empty() && !fitting_; }

  void run() {
    Solver solver;
    if (fitting_) {
      ItemBox& r = box(&root_);
      solver.add(Expression(r.vw) == fitting_->width, Strength::fromPriority(hp_));
      solver.add(Expression(r.vh) == fitting_->height, Strength::fromPriority(vp_));
      solver.add(Expression(r.vw) >= 0.0);
      solver.add(Expression(r.vh) >= 0.0);
    }
    for (auto& c : constraints_) {
      SolverConstraint sc = toSolver(*c);
      sc.strength = Strength::fromPriority(c->priority);
      if (!solver.add(sc)) {
        ConstraintEngine::issues(root_).push_back("Unable to satisfy " + c->description());
      }
    }
    // Intrinsic sizes, and weak stays that keep unconstrained items still.
    for (auto& [item, b] : boxes_) {
      if (!b.solved) continue;
      if (b.view) addIntrinsic(solver, b);
      Rect current = b.view ? b.view->frame() : b.guide ? ConstraintEngine::solvedFrame(*b.guide) : Rect{};
      if (b.contentOf) current = {0, 0, b.contentOf->contentSize().width, b.contentOf->contentSize().height};
      Strength stay = Strength::fromPriority(1);
      solver.add(Expression(b.vx) == current.origin.x, stay);
      solver.add(Expression(b.vy) == current.origin.y, stay);
      solver.add(Expression(b.vw) == current.size.width, stay);
      solver.add(Expression(b.vh) == current.size.height, stay);
    }
    solver.solve();
  }

  void apply() {
    for (auto& [item, b] : boxes_) {
      if (!b.solved) continue;
      Rect f{tidy(b.vx.value()), tidy(b.vy.value()), std::max(0.0, tidy(b.vw.value())),
             std::max(0.0, tidy(b.vh.value()))};
      if (b.view && b.view != &root_) {
        if (b.view->frame() != f) b.view->setFrame(f);
      } else if (b.guide) {
        ConstraintEngine::solvedFrame(*b.guide) = f;
      } else if (b.contentOf) {
        b.contentOf->setContentSize({f.size.width, f.size.height});
      }
    }
  }

  Size rootSize() {
    ItemBox& r = box(&root_);
    return {tidy(r.vw.value()), tidy(r.vh.value())};
  }

 private:
  static View* ownerOf(LayoutItem* item) {
    if (auto* v = dynamic_cast<View*>(item)) return v;
    if (auto* g = dynamic_cast<LayoutGuide*>(item)) return g->owningView();
    return nullptr;
  }

  // Depth of `v` below the root, or -1 when outside the subtree.
  int depthBelowRoot(View* v) const {
    int d = 0;
    for (; v; v = v->superview(), ++d) {
      if (v == &root_) return d;
    }
    return -1;
  }

  static View* commonAncestor(View* a, View* b) {
    for (View* v = a; v; v = v->superview()) {
      if (b->isDescendant(v)) return v;
    }
    return nullptr;
  }

  // The pass that solves a constraint: a one-item constraint on a view is
  // solved where that view's frame is free (its superview's pass); any
  // other constraint by the nearest common ancestor of its items' views.
  static View* passFor(LayoutItem* a, LayoutItem* b) {
    View* va = ownerOf(a);
    if (!va) return nullptr;
    if (!b) return dynamic_cast<LayoutGuide*>(a) ? va : va->superview();
    View* vb = ownerOf(b);
    if (!vb) return nullptr;
    // Two dimensions of one view (an aspect ratio) are free where its frame is.
    if (a == b && dynamic_cast<View*>(a)) return va->superview();
    return commonAncestor(va, vb);
  }

  void collect(View& holder) {
    for (auto& c : holder.constraints()) {
      auto a = c->firstAnchor().item();
      auto b = c->secondAnchor().item();
      if (!a || passFor(a.get(), b.get()) != &root_) continue;
      if (depthBelowRoot(ownerOf(a.get())) > 2) continue;
      if (b && depthBelowRoot(ownerOf(b.get())) > 2) continue;
      constraints_.push_back(c);
    }
  }

  ItemBox& box(LayoutItem* item) {
    auto it = boxes_.find(item);
    if (it != boxes_.end()) return it->second;
    ItemBox b;
    if (auto* v = dynamic_cast<View*>(item)) {
      makeViewBox(v, b);
    } else if (auto* g = dynamic_cast<LayoutGuide*>(item)) {
      makeGuideBox(g, b);
    }
    return boxes_.emplace(item, std::move(b)).first->second;
  }

  void makeVariables(ItemBox& b, Expression ox, Expression oy) {
    b.solved = true;
    b.x = ox + Expression(b.vx);
    b.y = oy + Expression(b.vy);
    b.w = Expression(b.vw);
    b.h = Expression(b.vh);
  }

  // Offset of `v`'s bounds coordinates in the root's, as expressions.
  std::pair<Expression, Expression> originOf(View* v) {
    if (v == &root_) return {Expression(0.0), Expression(0.0)};
    ItemBox& b = box(v);
    return {b.x - v->bounds().origin.x, b.y - v->bounds().origin.y};
  }

  void makeViewBox(View* v, ItemBox& b) {
    if (v == &root_) {
      if (fitting_) {
        b.solved = true;
        b.solvedSize = true;
        b.x = Expression(0.0);
        b.y = Expression(0.0);
        b.w = Expression(b.vw);
        b.h = Expression(b.vh);
        return;
      }
      const Rect& r = v->bounds();
      b.x = r.origin.x;
      b.y = r.origin.y;
      b.w = r.size.width;
      b.h = r.size.height;
      return;
    }
    auto [ox, oy] = originOf(v->superview());
    if (!v->translatesAutoresizingMaskIntoConstraints()) {
      b.view = v;
      makeVariables(b, ox, oy);
      return;
    }
    Rect f = v->frame();
    b.x = ox + f.origin.x;
    b.y = oy + f.origin.y;
    b.w = f.size.width;
    b.h = f.size.height;
  }

  void makeGuideBox(LayoutGuide* g, ItemBox& b) {
    View* owner = g->owningView();
    auto [ox, oy] = originOf(owner);
    switch (g->kind()) {
      case LayoutGuide::Kind::free:
        b.guide = g;
        makeVariables(b, ox, oy);
        return;
      case LayoutGuide::Kind::scrollContent:
        b.contentOf = dynamic_cast<ScrollView*>(owner);
        makeVariables(b, ox, oy);
        b.x = ox;
        b.y = oy;
        return;
      default: {
        Rect f = g->layoutFrame();
        b.x = ox + f.origin.x;
        b.y = oy + f.origin.y;
        b.w = f.size.width;
        b.h = f.size.height;
      }
    }
  }

  Expression attribute(LayoutItem* item, LayoutAttribute a) {
    // Inside a scroll view, its edges stand for its content area.
    if (auto* sv = dynamic_cast<ScrollView*>(item); sv && sv == &root_ && !isDimension(a)) {
      item = sv->contentLayoutGuide().get();
    }
    ItemBox& b = box(item);
    switch (a) {
      case LayoutAttribute::left: return b.x;
      case LayoutAttribute::right: return b.x + b.w;
      case LayoutAttribute::top: return b.y;
      case LayoutAttribute::bottom: return b.y + b.h;
      case LayoutAttribute::leading: return rtl_ ? b.x + b.w : b.x;
      case LayoutAttribute::trailing: return rtl_ ? b.x : b.x + b.w;
      case LayoutAttribute::width: return b.w;
      case LayoutAttribute::height: return b.h;
      case LayoutAttribute::centerX: return b.x + b.w * 0.5;
      case LayoutAttribute::centerY: return b.y + b.h * 0.5;
      case LayoutAttribute::notAnAttribute: return Expression(0.0);
    }
    return Expression(0.0);
  }

  SolverConstraint toSolver(const LayoutConstraint& c) {
    Expression lhs = attribute(c.firstAnchor().item().get(), c.firstAnchor().attribute());
    Expression rhs(c.constant);
    if (auto second = c.secondAnchor().item()) {
      double m = c.multiplier();
      // Trailing-to-leading distances run the other way in right-to-left.
      rhs = attribute(second.get(), c.secondAnchor().attribute()) * m + c.constant;
    }
    switch (c.relation()) {
      case Relation::equal: return lhs == rhs;
      case Relation::lessThanOrEqual: return lhs <= rhs;
      case Relation::greaterThanOrEqual: return lhs >= rhs;
    }
    return lhs == rhs;
  }

  void addIntrinsic(Solver& solver, ItemBox& b) {
    Size s = b.view->intrinsicContentSize();
    if (s.width != kNoIntrinsicMetric) {
      solver.add(Expression(b.vw) <= s.width,
                 Strength::fromPriority(b.view->contentHuggingPriority(LayoutAxis::horizontal)));
      solver.add(Expression(b.vw) >= s.width,
                 Strength::fromPriority(
                     b.view->contentCompressionResistancePriority(LayoutAxis::horizontal)));
    }
    if (s.height != kNoIntrinsicMetric) {
      solver.add(Expression(b.vh) <= s.height,
                 Strength::fromPriority(b.view->contentHuggingPriority(LayoutAxis::vertical)));
      solver.add(Expression(b.vh) >= s.height,
                 Strength::fromPriority(
                     b.view->contentCompressionResistancePriority(LayoutAxis::vertical)));
    }
  }

  View& root_;
  std::optional<Size> fitting_;
  double hp_ = 1000, vp_ = 1000;
  bool rtl_ = false;
  std::vector<std::shared_ptr<LayoutConstraint>> constraints_;
  std::map<LayoutItem*, ItemBox> boxes_;
};

}  // namespace

std::vector<std::string>& ConstraintEngine::issues(View& v) {
  gIssuesReported = true;
  return v.editSettings().layoutIssues;
}
Rect& ConstraintEngine::solvedFrame(LayoutGuide& g) { return g.solvedFrame_; }

void ConstraintEngine::noteActivated() { ++gActiveConstraints; }
void ConstraintEngine::noteDeactivated() { --gActiveConstraints; }

void ConstraintEngine::layout(View& view) {
  // A tree without constraints lays out without reading the issues of each
  // view, which lie lines away from what the layout pass reads of it.
  if (gActiveConstraints <= 0 && !gIssuesReported) return;
  if (view.settings_) view.settings_->layoutIssues.clear();
  if (gActiveConstraints <= 0) return;
  Pass pass(view, std::nullopt, 1000, 1000);
  pass.gather();
  if (pass.empty()) return;
  pass.run();
  pass.apply();
}

Size ConstraintEngine::fittingSize(View& view, Size target, double hp, double vp) {
  Pass pass(view, target, hp, vp);
  pass.gather();
  pass.run();
  return pass.rootSize();
}

}  // namespace zorb::ui
