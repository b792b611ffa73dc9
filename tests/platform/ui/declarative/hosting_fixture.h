// A phone-sized window on a manual clock with a root controller, into whose
// view the tests put declarative hosts, and a search by accessibility
// identifier.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/views/window.h"

namespace zorb::ui {

class HostingFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    window = Window::make({390, 844}, {47, 0, 34, 0}, clock);
    root = std::make_shared<ViewController>();
    window->setRootViewController(root);
  }
  // A host of `node` filling the window, laid out.
  std::shared_ptr<HostingView> host(Node node) {
    auto h = std::make_shared<HostingView>(std::move(node));
    h->setFrame(window->bounds());
    root->view()->addSubview(h);
    window->layoutIfNeeded();
    return h;
  }
  // The first view in `v`'s tree (depth first) with the identifier.
  static View* find(View* v, const std::string& id) {
    if (v->accessibilityIdentifier() == id) return v;
    for (auto& s : v->subviews()) {
      if (View* f = find(s.get(), id)) return f;
    }
    return nullptr;
  }
  ManualTimeline clock;
  std::shared_ptr<Window> window;
  std::shared_ptr<ViewController> root;
};

}  // namespace zorb::ui
