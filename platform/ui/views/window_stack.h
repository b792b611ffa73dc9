// WindowStack: the windows of one window scene, stacked by level. A touch
// goes to the frontmost window that is shown and takes it (its hit test
// finds a view), and every later event of that finger follows it there; a
// window that is hidden or refuses touches lets them through to the ones
// behind. The shown windows are drawn over each other, back to front.
//
// Lives on the main loop. Holds its windows strongly until removed.
//
//   WindowStack stack;
//   stack.add(mainWindow);
//   stack.add(panelWindow, 10000006);  // in front
//   stack.touchDown(1, {195, 400});    // the panel, when shown
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "platform/ui/views/window.h"

namespace zorb::ui {

class WindowStack {
 public:
  // `level`: higher levels stand in front (the normal level is 0). A
  // second add of one window does nothing.
  void add(std::shared_ptr<Window> window, double level = 0);
  void remove(const Window* window);

  // Back to front: by level, windows of one level in the order added.
  std::vector<Window*> windows() const;
  // The shown ones only (not hidden, alpha at least 0.01).
  std::vector<const View*> visibleWindows() const;
  // The frontmost shown window whose hit test takes `p`; null when none.
  Window* windowAt(Point p) const;

  // Window coordinates (every window of the scene covers the screen).
  void touchDown(int id, Point p, TouchSource source = TouchSource::finger);
  void touchMove(int id, Point p);
  void touchUp(int id, Point p);
  void tap(Point p, int id = 1) {
    touchDown(id, p);
    touchUp(id, p);
  }

 private:
  struct Entry {
    std::shared_ptr<Window> window;
    double level = 0;
  };
  std::vector<Entry> windows_;
  std::map<int, std::weak_ptr<Window>> fingers_;
};

}  // namespace zorb::ui
