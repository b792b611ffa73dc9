/*
 * Measures and places the visible arranged views one after another along an axis. The sizing and
 * layout code is written in terms of "along" and "across", and the small helpers turn these into
 * widths and heights, so one path serves rows and columns. Changes to the arranged list only
 * request a layout; layoutSubviews later measures the views, fits those sizes to the room there is
 * and sets the frames.
 */
#include "platform/ui/views/stack_view.h"

#include <algorithm>
#include <limits>

namespace zorb::ui {

namespace {
bool isVertical(LayoutAxis a) { return a == LayoutAxis::vertical; }
double along(Size s, LayoutAxis a) { return isVertical(a) ? s.height : s.width; }
double across(Size s, LayoutAxis a) { return isVertical(a) ? s.width : s.height; }
Size sizeAlong(double alongV, double acrossV, LayoutAxis a) {
  return isVertical(a) ? Size{acrossV, alongV} : Size{alongV, acrossV};
}
}  // namespace

StackView::StackView(std::vector<std::shared_ptr<View>> arranged) {
  for (auto& v : arranged) addArrangedSubview(v);
}

void StackView::addArrangedSubview(std::shared_ptr<View> v) { insertArrangedSubview(std::move(v), arranged_.size()); }

void StackView::insertArrangedSubview(std::shared_ptr<View> v, std::size_t index) {
  if (!v) return;
  // A failed insert means the view is already arranged, so its old place is removed first. The
  // index then counts in the shortened list: moving A in [A, B, C] to 3 is clamped to 2 and gives
  // [B, C, A].
  if (!arrangedSet_.insert(v.get()).second) {
    arranged_.erase(std::find(arranged_.begin(), arranged_.end(), v));
  }
  index = std::min(index, arranged_.size());
  arranged_.insert(arranged_.begin() + static_cast<long>(index), v);
  if (v->superview() != this) addSubview(v);
  setNeedsLayout();
  invalidateIntrinsicContentSize();
}

// The pointer is only compared and never followed. Custom spacing goes too, since it is keyed by
// address and would otherwise outlast the arrangement.
void StackView::removeArrangedSubview(const View* v) {
  arranged_.erase(std::remove_if(arranged_.begin(), arranged_.end(),
                                 [v](const auto& a) { return a.get() == v; }),
                  arranged_.end());
  arrangedSet_.erase(v);
  custom_.erase(v);
  setNeedsLayout();
}

std::vector<View*> StackView::visible() const {
  std::vector<View*> out;
  for (auto& v : arranged_) {
    // Views since moved to another parent are skipped as well as hidden ones.
    if (!v->isHidden() && v->superview() == this) out.push_back(v.get());
  }
  return out;
}

double StackView::spacingAfter(const View* v) const {
  auto it = custom_.find(v);
  // A custom spacing of 0 counts as set, because the entry's presence decides.
  return it == custom_.end() ? spacing : it->second;
}

Rect StackView::contentArea() const {
  return isLayoutMarginsRelativeArrangement ? bounds().inset(layoutMargins()) : bounds();
}

Size StackView::sizeThatFits(Size size) const {
  auto items = visible();
  EdgeInsets m = isLayoutMarginsRelativeArrangement ? layoutMargins() : EdgeInsets{};
  double crossOffer = across(size, axis) - (isVertical(axis) ? m.horizontal() : m.vertical());
  double inf = std::numeric_limits<double>::infinity();
  double total = 0, cross = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Each view may be as long as it likes. A cross size of zero or less means no limit, which
    // lets intrinsicContentSize pass {0, 0}.
    Size offer = sizeAlong(inf, crossOffer > 0 ? crossOffer : inf, axis);
    Size s = items[i]->sizeThatFits(offer);
    total += along(s, axis);
    cross = std::max(cross, across(s, axis));
    if (i + 1 < items.size()) total += spacingAfter(items[i]);
  }
  // Equal shares must suit the longest view: lengths 30, 50 and 40 with spacing 8 need 3 * 50 + 16
  // = 166, not 136.
  if (distribution == StackDistribution::fillEqually && !items.empty()) {
    double largest = 0;
    for (auto* v : items) largest = std::max(largest, along(v->sizeThatFits(sizeAlong(inf, crossOffer, axis)), axis));
    double spaces = 0;
    for (std::size_t i = 0; i + 1 < items.size(); ++i) spaces += spacingAfter(items[i]);
    total = largest * static_cast<double>(items.size()) + spaces;
  }
  Size out = sizeAlong(total, cross, axis);
  return {out.width + m.horizontal(), out.height + m.vertical()};
}

void StackView::layoutSubviews() {
  View::layoutSubviews();
  auto items = visible();
  if (items.empty()) return;
  Rect area = contentArea();
  double length = along(area.size, axis);
  double crossLength = across(area.size, axis);
  double inf = std::numeric_limits<double>::infinity();
  std::size_t n = items.size();

  std::vector<Size> natural(n);
  for (std::size_t i = 0; i < n; ++i) natural[i] = items[i]->sizeThatFits(sizeAlong(inf, crossLength, axis));
  // The last gap stays 0, as nothing follows it.
  std::vector<double> sizes(n), gaps(n, 0);
  double spaces = 0;
  for (std::size_t i = 0; i + 1 < n; ++i) {
    gaps[i] = spacingAfter(items[i]);
    spaces += gaps[i];
  }
  double sum = 0;
  for (std::size_t i = 0; i < n; ++i) {
    sizes[i] = along(natural[i], axis);
    sum += sizes[i];
  }
  // Positive is room to spare, negative a shortfall: 300 long with views of 100, 80 and 60 and two
  // gaps of 10 leaves 40.
  double free = length - spaces - sum;

  auto pick = [&](bool grow) {
    // Lowest priority wins; the last view on ties.
    std::size_t best = n;
    double bestP = std::numeric_limits<double>::max();
    for (std::size_t i = 0; i < n; ++i) {
      double p = grow ? items[i]->contentHuggingPriority(axis)
                      : items[i]->contentCompressionResistancePriority(axis);
      // A view already shrunk to nothing has no more to give. Skipping it lets the shrinking loop
      // reach the next one, and n is returned when none is left.
      if (!grow && sizes[i] <= 0) continue;
      if (p <= bestP) {
        bestP = p;
        best = i;
      }
    }
    return best;
  };

  switch (distribution) {
    case StackDistribution::fillEqually: {
      double each = std::max(0.0, (length - spaces) / static_cast<double>(n));
      std::fill(sizes.begin(), sizes.end(), each);
      break;
    }
    case StackDistribution::fillProportionally: {
      // Natural lengths 50 and 150 in 400 without spacing become 100 and 300. When all are zero
      // there is no ratio to keep, and dividing by the sum must be avoided.
      if (sum > 0) {
        for (auto& s : sizes) s = std::max(0.0, (length - spaces) * s / sum);
      }
      break;
    }
    case StackDistribution::equalSpacing:
    case StackDistribution::equalCentering:
      // Spare room widens the gaps: 40 left among three views adds 20 to each of two. A single
      // view or a shortfall has no gap to widen and is handled as `fill`.
      if (free > 0 && n > 1) {
        double extra = free / static_cast<double>(n - 1);
        for (std::size_t i = 0; i + 1 < n; ++i) gaps[i] += extra;
        break;
      }
      [[fallthrough]];
    case StackDistribution::fill:
      if (free > 0) {
        std::size_t i = pick(true);
        if (i < n) sizes[i] += free;
      } else {
        // Each pass either covers the shortfall or brings one view to zero, so the loop ends.
        // Short by 50 with the weakest view 30 long, that view drops to 0 and the next gives 20.
        // The tolerance ignores rounding residue.
        while (free < -1e-9) {
          std::size_t i = pick(false);
          if (i >= n) break;
          double take = std::min(sizes[i], -free);
          sizes[i] -= take;
          free += take;
        }
      }
      break;
  }

  double pos = isVertical(axis) ? area.minY() : area.minX();
  double crossStart = isVertical(axis) ? area.minX() : area.minY();
  for (std::size_t i = 0; i < n; ++i) {
    double c = alignment == StackAlignment::fill ? crossLength
                                                 : std::min(crossLength, across(natural[i], axis));
    if (alignment != StackAlignment::fill && isVertical(axis) == false) {
      // A row's items are measured again at their final width (wrapping text).
      c = std::min(crossLength, across(items[i]->sizeThatFits(sizeAlong(sizes[i], crossLength, axis)), axis));
    }
    double offset = 0;
    switch (alignment) {
      case StackAlignment::fill:
      case StackAlignment::leading:
      case StackAlignment::firstBaseline:
        offset = 0;
        break;
      case StackAlignment::center:
        // A view 20 across in a stack 50 across starts 15 in.
        offset = (crossLength - c) / 2;
        break;
      case StackAlignment::trailing:
      case StackAlignment::lastBaseline:
        offset = crossLength - c;
        break;
    }
    Rect f = isVertical(axis) ? Rect{crossStart + offset, pos, c, sizes[i]}
                              : Rect{pos, crossStart + offset, sizes[i], c};
    items[i]->setFrame(f);
    pos += sizes[i] + gaps[i];
  }
}

}  // namespace zorb::ui
