/*
 * Turns a list of detents and a screen into offsets, and offsets back into detents. resolveDetents
 * fixes the layout order and the running offsets; intermediateDetent and detentToSettleOn then
 * work on that result and rely on its offsets not falling from front to back, so widths must not
 * be negative. The rest maps ids to their two names and prints positions. Nothing here keeps state
 * beyond a constant table.
 */
#include "app/ui/horizontal_pager_detent.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

namespace zorb::appui {

namespace {

struct Names {
  HorizontalPagerDetentID id;
  std::string_view raw;
  std::string_view caseName;
};

constexpr Names kNames[] = {
    {HorizontalPagerDetentID::leftSidebar, "SIDEBAR", "leftSidebar"},
    {HorizontalPagerDetentID::mainChat, "ASK", "mainChat"},
    {HorizontalPagerDetentID::lumora, "LUMORA", "lumora"},
    {HorizontalPagerDetentID::companions, "COMPANIONS", "companions"},
};

const Names& namesOf(HorizontalPagerDetentID id) {
  for (const auto& n : kNames) {
    if (n.id == id) return n;
  }
  // An id outside the table gets the sidebar's names.
  return kNames[0];
}

}  // namespace

std::string_view rawValue(HorizontalPagerDetentID id) { return namesOf(id).raw; }
std::string_view caseName(HorizontalPagerDetentID id) { return namesOf(id).caseName; }

std::optional<HorizontalPagerDetentID> horizontalPagerDetentID(std::string_view raw) {
  for (const auto& n : kNames) {
    if (n.raw == raw) return n.id;
  }
  return std::nullopt;
}

std::string HorizontalPagerIntermediateDetentID::IntermediateDetentID::debugDescription() const {
  std::ostringstream out;
  out << "[" << caseName(from) << " -> " << percent << " -> " << caseName(to) << "]";
  return out.str();
}

std::ostream& operator<<(std::ostream& out, const HorizontalPagerIntermediateDetentID& id) {
  if (const auto* left = std::get_if<HorizontalPagerIntermediateDetentID::TooFarLeft>(&id.value)) {
    return out << "tooFarLeft(" << left->amount << ")";
  }
  if (const auto* right = std::get_if<HorizontalPagerIntermediateDetentID::TooFarRight>(&id.value)) {
    return out << "tooFarRight(" << right->amount << ")";
  }
  return out << std::get<HorizontalPagerIntermediateDetentID::IntermediateDetentID>(id.value).debugDescription();
}

std::vector<HorizontalPagerDetent> mainPagerDetents(bool enableAvatars) {
  using Context = HorizontalPagerDetentResolutionContext;
  auto full = HorizontalPagerDetent::WidthProvider::dynamic([](const Context& c) { return c.bounds.width(); });
  std::vector<HorizontalPagerDetent> detents{
      {HorizontalPagerDetentID::leftSidebar,
       HorizontalPagerDetent::WidthProvider::dynamic([](const Context& c) { return 0.7 * c.bounds.width(); })},
      {HorizontalPagerDetentID::mainChat, full},
      {HorizontalPagerDetentID::lumora, full},
  };
  // As wide as chat and lumora, so it ends up last only because it is added last and the sort is
  // stable.
  if (enableAvatars) detents.push_back({HorizontalPagerDetentID::companions, full});
  return detents;
}

HorizontalPagerResolvedDetents resolveDetents(const std::vector<HorizontalPagerDetent>& detents,
                                              const HorizontalPagerDetentResolutionContext& context) {
  HorizontalPagerResolvedDetents out{context, {}};
  for (const auto& d : detents) {
    // A detent without a provider gets width 0 instead of a call that would throw.
    out.resolvedDetents.push_back({d, d.widthProvider.provider ? d.widthProvider.provider(context) : 0, 0});
  }
  std::stable_sort(out.resolvedDetents.begin(), out.resolvedDetents.end(),
                   [](const auto& a, const auto& b) { return a.resolvedWidth < b.resolvedWidth; });
  // Offsets follow the sorted order, not the list's. With bounds 400 wide: sidebar 280 at 0, chat
  // at 280, lumora at 680, companions at 1080.
  double offset = 0;
  for (auto& r : out.resolvedDetents) {
    r.contentOffset = offset;
    offset += r.resolvedWidth;
  }
  return out;
}

std::optional<HorizontalPagerIntermediateDetentID> intermediateDetent(const HorizontalPagerResolvedDetents& resolved,
                                                                      double p) {
  using ID = HorizontalPagerIntermediateDetentID;
  const auto& ds = resolved.resolvedDetents;
  if (ds.empty()) return std::nullopt;
  const double first = ds.front().contentOffset;
  const double last = ds.back().contentOffset;
  if (first > p) return ID{ID::TooFarLeft{first - p}};
  if (last < p) return ID{ID::TooFarRight{p - last}};
  std::optional<std::size_t> from;
  // Searched from the back, so of several detents at one offset the last is taken as `from`.
  for (std::size_t i = ds.size(); i-- > 0;) {
    if (ds[i].contentOffset <= p) {
      from = i;
      break;
    }
  }
  // With both ends ruled out above, this catches a position that is not a number.
  if (!from) return std::nullopt;
  std::optional<std::size_t> to;
  // p is exactly the last offset here, so the detent is paired with itself.
  if (*from == ds.size() - 1) {
    to = from;
  } else {
    for (std::size_t i = 0; i < ds.size(); ++i) {
      if (ds[i].contentOffset > ds[*from].contentOffset) {
        to = i;
        break;
      }
    }
  }
  if (!to) return std::nullopt;
  const double distance = ds[*to].contentOffset - ds[*from].contentOffset;
  // At width 400, p = 380 lies between chat at 280 and lumora at 680: 100 / 400 = 0.25. On the
  // last detent this is 0 / 0, which the next line turns into 0.
  double percent = (p - ds[*from].contentOffset) / distance;
  if (std::isnan(percent)) percent = 0;  // zero distance
  percent = std::clamp(percent, 0.0, 1.0);
  return ID{ID::IntermediateDetentID{ds[*from].detent.id, ds[*to].detent.id, percent, distance}};
}

std::optional<std::size_t> detentToSettleOn(const HorizontalPagerResolvedDetents& resolved,
                                            std::optional<HorizontalPagerDetentID> selected, bool limitToAdjacent,
                                            double velocityX, double p) {
  const auto& ds = resolved.resolvedDetents;
  std::vector<std::size_t> candidates;
  if (limitToAdjacent) {
    if (ds.empty()) return std::nullopt;
    std::optional<std::size_t> at;
    for (std::size_t i = 0; i < ds.size(); ++i) {
      if (selected && ds[i].detent.id == *selected) {
        at = i;
        break;
      }
    }
    if (!at) return std::nullopt;
    // Starts at 0 for the first detent, where the unsigned `*at - 1` would wrap round.
    for (std::size_t i = *at == 0 ? 0 : *at - 1; i <= *at + 1 && i < ds.size(); ++i) candidates.push_back(i);
  } else {
    for (std::size_t i = 0; i < ds.size(); ++i) candidates.push_back(i);
  }
  if (candidates.empty()) return std::nullopt;
  // The nearest to p among those `keep` accepts; ties go to the earlier one.
  auto nearest = [&](auto keep) -> std::optional<std::size_t> {
    std::optional<std::size_t> best;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (std::size_t i : candidates) {
      if (!keep(ds[i].contentOffset)) continue;
      double d = std::abs(ds[i].contentOffset - p);
      if (d < bestDistance) {
        best = i;
        bestDistance = d;
      }
    }
    return best;
  };
  // A moving release looks only in its own direction, strictly past p, and takes the outermost
  // candidate on that side when none lies there. Offsets 0, 280 and 680 with p = 500: leftward
  // settles on 280, rightward on 680.
  if (velocityX < 0) {
    return nearest([p](double o) { return o < p; }).value_or(candidates.front());
  }
  // min() is the smallest normal positive double, so zero falls through to the plain nearest: for
  // p = 450 that is 280, at a distance of 170 against 230.
  if (velocityX >= std::numeric_limits<double>::min()) {
    return nearest([p](double o) { return o > p; }).value_or(candidates.back());
  }
  return nearest([](double) { return true; });
}

}  // namespace zorb::appui
