#include "platform/ui/testing/test_app.h"

#include <chrono>

#include "platform/runtime/main_loop.h"
#include "platform/ui/views/main_loop_timeline.h"
#include "platform/ui/views/ui_thread.h"

namespace zorb::ui {

TestApp::TestApp(TestAppOptions options) {
  UiThread::bindToCurrentThread();
  loop_ = options.loop;
  Timeline* timeline = &clock_;
  if (loop_) {
    loopTimeline_ = std::make_unique<MainLoopTimeline>(*loop_);
    timeline = loopTimeline_.get();
  }
  window_ = Window::make(options.screen, options.safeArea, *timeline, options.traits);
  window_->setTextMeasurer(options.measurer ? options.measurer : &reference_);
  driver_ = std::make_unique<WindowDriver>(*window_, [this](double seconds) { step(seconds); });
}

TestApp::~TestApp() {
  window_->setRootViewController(nullptr);
}

void TestApp::setRoot(std::shared_ptr<ViewController> controller) {
  root_ = controller;
  window_->setRootViewController(std::move(controller));
  layout();
}

HostingController& TestApp::setRoot(Node node) {
  auto hosting = std::make_shared<HostingController>(std::move(node));
  setRoot(hosting);
  return *hosting;
}

void TestApp::layout() { window_->layoutIfNeeded(); }

void TestApp::step(double seconds) {
  if (!loop_) {
    clock_.advance(seconds);
    return;
  }
  loop_->advance(std::chrono::duration_cast<runtime::Clock::Duration>(std::chrono::duration<double>(seconds)));
}

void TestApp::advance(double seconds) {
  step(seconds);
  layout();
}

void TestApp::runUntilIdle() {
  if (loop_) {
    loop_->runUntilIdle();
  } else {
    clock_.runUntilIdle();
  }
  layout();
}

std::vector<View*> TestApp::findAll(const ViewQuery& q, const View* root) const { return driver_->findAll(q, root); }
View* TestApp::find(const ViewQuery& q, const View* root) const { return driver_->find(q, root); }
Rect TestApp::frameInWindow(const View& v) const { return driver_->frameInWindow(v); }
bool TestApp::isVisible(const View& v) const { return driver_->isVisible(v); }
bool TestApp::tap(const View& v) { return driver_->tap(v); }
void TestApp::tap(Point p) { driver_->tap(p); }
void TestApp::longPress(const View& v, double seconds) { driver_->longPress(v, seconds); }
void TestApp::drag(Point from, Point translation, double seconds) { driver_->drag(from, translation, seconds); }
void TestApp::drag(const View& v, Point translation, double seconds) { driver_->drag(v, translation, seconds); }
void TestApp::pinch(const View& v, double scale, double seconds) { driver_->pinch(v, scale, seconds); }
bool TestApp::type(const std::string& text) { return driver_->type(text); }
std::string TestApp::dump(const View* root) const { return driver_->dump(root); }

}  // namespace zorb::ui
