// Element: the host's persistent counterpart of a node: identity, state
// slots, the view made for it, the environment it sees, layout caches and
// the bookkeeping of its events. Internal to the declarative host.
//
// Lives on the main loop; owned by its parent element (the root by the host).
#pragma once

#include <any>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/declarative/node_impl.h"

namespace zorb::ui {

class GestureRecognizer;
class ViewController;

struct Environment {
  Font font = Font::preferred(TextStyle::body);
  std::optional<FontWeight> weight;
  std::optional<Color> foreground;
  std::optional<Color> tint;
  std::optional<Color> shapeFill;
  std::optional<Color> shapeStroke;
  double strokeWidth = 1;
  std::optional<StrokeStyle> strokeStyle;
  int lineLimit = 0;
  TextAlignment textAlignment = TextAlignment::natural;
  LineBreakMode truncation = LineBreakMode::byTruncatingTail;
  bool enabled = true;
  bool resizable = false;
  std::optional<Animation> animation;
  std::map<std::string, std::any> values;
};

// Environments are shared down the tree and copied only where a modifier
// changes one.
using EnvironmentRef = std::shared_ptr<const Environment>;

struct Element {
  std::shared_ptr<const NodeImpl> node;
  Element* parent = nullptr;
  std::string key;
  std::string path;
  std::vector<std::unique_ptr<Element>> children;
  std::unique_ptr<Element> secondary;  // background, overlay, mask or inset content
  std::shared_ptr<View> view;
  EnvironmentRef env;  // what this element's content sees

  // Components.
  std::vector<std::shared_ptr<StateSlot>> slots;
  std::vector<std::pair<std::shared_ptr<StateSlot>, int>> slotSubscriptions;
  std::vector<std::pair<std::shared_ptr<ObservableObject>, int>> observed;
  bool dirty = false;
  std::shared_ptr<const NodeImpl> bodyResult;

  // Layout.
  int cachePass = -1;
  std::array<std::pair<ProposedSize, Size>, 6> cache;
  std::size_t cacheCount = 0;
  // Children's sizes from the last stack measurement of this pass, and the
  // size that measurement answered: placement at that size reuses them.
  int stackPass = -1;
  Size stackResult;
  std::vector<Size> stackSizes;
  std::optional<StackKind> enclosingStack;
  std::any layoutCache;

  // Events.
  bool appeared = false;
  std::optional<std::any> changeValue;
  std::optional<std::any> animationValue;  // the value an implicit animation watches
  std::function<void()> unsubscribe;
  std::function<void()> taskCancel;
  std::function<void()> disappear;
  std::shared_ptr<ViewController> presented;
  std::optional<std::size_t> alertIndex;
  std::optional<std::any> lastPreference;
  std::shared_ptr<GestureRecognizer> gesture;
};

}  // namespace zorb::ui
