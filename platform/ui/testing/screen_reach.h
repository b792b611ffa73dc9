// What a person sees on a screen beyond single views: the controllers
// presented one over another, the controller a view belongs to, the text a
// view shows, the pictures shown in part of the tree, what each of its
// views shows and whether views there are still leaving, and a tap on what
// lies in reach, else a scroll towards it. Generic over any windows; the
// waiting stays with the driver that calls these.
//
// Lives on the UI thread, as the windows do.
//
//   if (auto* picker = presentedOfType<DocumentPickerViewController>(stack.windows())) picker->pick(urls);
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/testing/window_stack_reach.h"
#include "platform/ui/views/image_view.h"

namespace zorb::ui {

// The controllers presented over `controller`, each over the one before it.
inline std::vector<ViewController*> presentedOver(ViewController* controller) {
  std::vector<ViewController*> shown;
  for (ViewController* c = controller ? controller->presentedViewController() : nullptr; c;
       c = c->presentedViewController()) {
    shown.push_back(c);
  }
  return shown;
}

// The first controller of type T presented over `controller`, or null.
template <class T>
T* presentedOfType(ViewController* controller) {
  for (ViewController* c : presentedOver(controller)) {
    if (auto* found = dynamic_cast<T*>(c)) return found;
  }
  return nullptr;
}

// The first controller of type T among the root controllers of `windows`
// and those presented over them, or null.
template <class T>
T* presentedOfType(const std::vector<Window*>& windows) {
  for (Window* window : windows) {
    for (ViewController* c = window->rootViewController(); c; c = c->presentedViewController()) {
      if (auto* found = dynamic_cast<T*>(c)) return found;
    }
  }
  return nullptr;
}

// The outermost controller of the view `v` belongs to (the screen or sheet
// holding it), or null.
inline ViewController* outermostController(View* v) {
  ViewController* controller = nullptr;
  for (; v && !controller; v = v->superview()) controller = v->viewController();
  while (controller && controller->parent()) controller = controller->parent();
  return controller;
}

// The text `v` shows, or the first text shown inside it.
inline std::string textShownIn(const WindowDriver& hands, const View& v) {
  if (std::string text = shownText(v); !text.empty()) return text;
  for (View* inner : hands.findAll([](const View& w) { return !shownText(w).empty(); }, &v)) return shownText(*inner);
  return "";
}

// How many pictures the image views inside `root` show (symbols aside).
inline std::size_t picturesShownIn(const WindowDriver& hands, const View& root) {
  auto picture = [](const View& v) {
    const auto* view = dynamic_cast<const ImageView*>(&v);
    return view && view->image() && view->image()->hasPixels() && !view->image()->isSymbol();
  };
  return hands.findAll(picture, &root).size();
}

// What one view of a tree shows of itself: its frame in the coordinates of
// the tree's root, its bounds (a scroll's offset among them), opacity,
// hiding, transform and background, and the text or picture it shows. A
// tree whose views all show the same draws the same, but for what draws
// itself on a canvas (an animated sky), which this does not see.
struct ShownView {
  const View* view = nullptr;
  Rect frame;
  Rect bounds;
  double alpha = 1;
  bool hidden = false;
  AffineTransform transform;
  std::optional<Color> background;
  std::string text;
  std::optional<Image> picture;
  bool operator==(const ShownView&) const = default;
};

// What `root` and each view inside it show, depth-first in drawing order:
// equal answers before and after some frames tell that the tree has not
// changed, wherever in the window it moved meanwhile.
inline std::vector<ShownView> viewsShownIn(const WindowDriver& hands, const View& root) {
  const Point origin = hands.frameInWindow(root).origin;
  std::vector<ShownView> shown;
  for (View* v : hands.findAll([](const View&) { return true; }, &root)) {
    Rect frame = hands.frameInWindow(*v);
    frame.origin = {frame.origin.x - origin.x, frame.origin.y - origin.y};
    const auto* image = dynamic_cast<const ImageView*>(v);
    shown.push_back({v, frame, v->bounds(), v->alpha(), v->isHidden(), v->transform(), v->backgroundColor(),
                     shownText(*v), image ? image->image() : std::nullopt});
  }
  return shown;
}

// Whether views are still leaving around `v`: one of the declarative hosts
// holding `v`, or inside it, still shows views playing their removal
// transition (HostingView::hasLeavingViews).
inline bool viewsLeavingAround(const WindowDriver& hands, const View& v) {
  auto leaving = [](const View& w) {
    const auto* host = dynamic_cast<const HostingView*>(&w);
    return host && host->hasLeavingViews();
  };
  for (const View* up = v.superview(); up; up = up->superview()) {
    if (leaving(*up)) return true;
  }
  return hands.find(leaving, &v) != nullptr;
}

// Taps the first view matching `query` that a person can touch, in the shown
// windows from the top; when the first match of a window lies out of reach,
// drags its scroll view towards it instead (scrollTowards). `step` moves the
// windows' clock through the gestures. True once it tapped.
template <class Step>
bool tapOrScrollTowards(const std::vector<Window*>& windows, const ViewQuery& query, Step step) {
  for (auto w = windows.rbegin(); w != windows.rend(); ++w) {
    if ((*w)->isHidden()) continue;
    WindowDriver hands(**w, step);
    std::vector<View*> found = hands.findAll(query);
    if (found.empty()) continue;
    if (hands.isHittable(*found.front())) {
      hands.tap(*found.front());
      return true;
    }
    scrollTowards(hands, *found.front());
  }
  return false;
}

}  // namespace zorb::ui
