// The detents of the horizontal pager: pages laid side by side, each as wide
// as its width provider answers for the screen, ordered by width (narrower
// first, ties in list order) and placed one after the other. The pure
// rules of the pager live here: resolving a detent list, reading the
// position between two detents from a content offset, and choosing where a
// drag comes to rest.
//
// Plain values and functions; any thread.
//
//   auto resolved = resolveDetents(mainPagerDetents(true), {{0, 0, 390, 844}, {}});
//   // sidebar 273 @0, chat 390 @273, Lumora 390 @663, companions 390 @1053
//   intermediateDetent(resolved, 136.5);  // [leftSidebar -> 0.5 -> mainChat]
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/ui/core/edge_insets.h"
#include "platform/ui/core/rect.h"

namespace zorb::appui {

enum class HorizontalPagerDetentID { leftSidebar, mainChat, lumora, companions };

// "SIDEBAR", "ASK", "LUMORA", "COMPANIONS".
std::string_view rawValue(HorizontalPagerDetentID id);
// Exactly one of the four raw values; anything else gives nothing.
std::optional<HorizontalPagerDetentID> horizontalPagerDetentID(std::string_view raw);
// The case name, as the detent prints in text ("mainChat").
std::string_view caseName(HorizontalPagerDetentID id);

struct HorizontalPagerDetentResolutionContext {
  ui::Rect bounds;
  ui::EdgeInsets safeAreaInsets;
  bool operator==(const HorizontalPagerDetentResolutionContext&) const = default;
};

struct HorizontalPagerDetent {
  // The one way a detent knows its width: computed from the context.
  struct WidthProvider {
    std::function<double(const HorizontalPagerDetentResolutionContext&)> provider;
    static WidthProvider dynamic(std::function<double(const HorizontalPagerDetentResolutionContext&)> provider) {
      return {std::move(provider)};
    }
  };

  HorizontalPagerDetentID id;
  WidthProvider widthProvider;

  // Detents are the same detent when their ids are.
  bool operator==(const HorizontalPagerDetent& other) const { return id == other.id; }
};

struct HorizontalPagerResolvedDetent {
  HorizontalPagerDetent detent;
  double resolvedWidth = 0;
  // Where the detent starts in the content view.
  double contentOffset = 0;
};

struct HorizontalPagerResolvedDetents {
  HorizontalPagerDetentResolutionContext context;
  std::vector<HorizontalPagerResolvedDetent> resolvedDetents;  // layout order
};

// Where the scroll position lies relative to the detents.
struct HorizontalPagerIntermediateDetentID {
  struct TooFarLeft {
    double amount = 0;
    bool operator==(const TooFarLeft&) const = default;
  };
  struct TooFarRight {
    double amount = 0;
    bool operator==(const TooFarRight&) const = default;
  };
  struct IntermediateDetentID {
    HorizontalPagerDetentID from;
    HorizontalPagerDetentID to;
    double percent = 0;        // 0 at `from`, 1 at `to`
    double trackDistance = 0;  // points between the two offsets
    bool operator==(const IntermediateDetentID&) const = default;
    // "[mainChat -> 0.5 -> lumora]"
    std::string debugDescription() const;
  };

  std::variant<TooFarLeft, TooFarRight, IntermediateDetentID> value;
  bool operator==(const HorizontalPagerIntermediateDetentID&) const = default;
};

std::ostream& operator<<(std::ostream& out, const HorizontalPagerIntermediateDetentID& id);

// The main screen's pages: the sidebar at 70 % of the width, then chat and
// the Lumora feed at full width, and the companions at full width while
// avatars are enabled.
std::vector<HorizontalPagerDetent> mainPagerDetents(bool enableAvatars);

// Widths in list order, then sorted by width (stably), offsets summed.
HorizontalPagerResolvedDetents resolveDetents(const std::vector<HorizontalPagerDetent>& detents,
                                              const HorizontalPagerDetentResolutionContext& context);

// The position for a horizontal content offset; nothing when it cannot be
// placed (no detents).
std::optional<HorizontalPagerIntermediateDetentID> intermediateDetent(const HorizontalPagerResolvedDetents& resolved,
                                                                      double offset);

// The detent a drag released with `velocityX` and a proposed rest at
// `proposedX` settles on (an index into the resolved detents); nothing
// leaves the target alone. With `limitToAdjacent` only the selected
// detent and its neighbours are candidates, and without a selected detent
// in the list nothing is chosen.
std::optional<std::size_t> detentToSettleOn(const HorizontalPagerResolvedDetents& resolved,
                                            std::optional<HorizontalPagerDetentID> selected, bool limitToAdjacent,
                                            double velocityX, double proposedX);

}  // namespace zorb::appui
