/*
 * Orders windows by level and ties each finger to one window for the length of its touch.
 * windows() gives the order from back to front and windowAt walks it from the front. touchDown
 * records the window found in fingers_, so later calls with that id follow the window and not the
 * point.
 */
#include "platform/ui/views/window_stack.h"

#include <algorithm>

namespace zorb::ui {

void WindowStack::add(std::shared_ptr<Window> window, double level) {
  if (!window) return;
  for (const auto& e : windows_) {
    if (e.window == window) return;
  }
  windows_.push_back({std::move(window), level});
}

void WindowStack::remove(const Window* window) {
  std::erase_if(windows_, [window](const Entry& e) { return e.window.get() == window; });
}

std::vector<Window*> WindowStack::windows() const {
  std::vector<Entry> sorted = windows_;
  // Stable, so windows of equal level keep the order they were added in, and the later one is
  // asked first by windowAt.
  std::stable_sort(sorted.begin(), sorted.end(), [](const Entry& a, const Entry& b) { return a.level < b.level; });
  std::vector<Window*> ordered;
  for (const auto& e : sorted) ordered.push_back(e.window.get());
  return ordered;
}

std::vector<const View*> WindowStack::visibleWindows() const {
  std::vector<const View*> shown;
  for (Window* w : windows()) {
    if (!w->isHidden() && w->alpha() >= 0.01) shown.push_back(w);
  }
  return shown;
}

Window* WindowStack::windowAt(Point p) const {
  auto ordered = windows();
  for (auto it = ordered.rbegin(); it != ordered.rend(); ++it) {
    if ((*it)->hitTest(p)) return *it;
  }
  return nullptr;
}

void WindowStack::touchDown(int id, Point p, TouchSource source) {
  Window* target = windowAt(p);
  if (!target) return;
  for (const auto& e : windows_) {
    if (e.window.get() == target) fingers_[id] = e.window;
  }
  target->touchDown(id, p, source);
}

void WindowStack::touchMove(int id, Point p) {
  auto it = fingers_.find(id);
  if (it == fingers_.end()) return;
  if (auto w = it->second.lock()) w->touchMove(id, p);
}

void WindowStack::touchUp(int id, Point p) {
  auto it = fingers_.find(id);
  if (it == fingers_.end()) return;
  auto w = it->second.lock();
  // The entry goes before the call, so the id is dropped even when its window is already gone.
  fingers_.erase(it);
  if (w) w->touchUp(id, p);
}

}  // namespace zorb::ui
