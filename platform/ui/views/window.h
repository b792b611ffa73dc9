// Window: the root of a view tree standing for one screen: its size, safe
// area and traits, the root view controller and the presentation stack, the
// first responder, a simulated keyboard, touch delivery to views and gesture
// recognisers, and the recorder of system services (alerts, sharing,
// pasteboard, haptics, opened URLs).
//
// Lives on the main loop. Made with Window::make; owns its root controller
// and the controllers it presents. The timeline is injected (a
// ManualTimeline in tests) and must outlive the window.
//
//   ManualTimeline clock;
//   auto window = Window::make({390, 844}, {47, 0, 34, 0}, clock);
//   window->setRootViewController(std::make_shared<MyController>());
//   window->layoutIfNeeded();
//   window->showKeyboard(336);
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/views/system_recorder.h"
#include "platform/ui/views/timeline.h"
#include "platform/ui/views/view.h"

namespace zorb::ui {

class TextMeasurer;
class ViewController;
class GestureRecognizer;

enum class KeyboardEvent { willShow, didShow, willHide, didHide, willChangeFrame, didChangeFrame };

struct KeyboardNotification {
  KeyboardEvent event = KeyboardEvent::willShow;
  Rect beginFrame;  // window coordinates
  Rect endFrame;
  double animationDuration = 0.25;
  int animationCurve = 7;  // the keyboard's own curve
};

// Unsubscribes when destroyed.
class ObserverToken {
 public:
  ObserverToken() = default;
  explicit ObserverToken(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
  ObserverToken(ObserverToken&& o) noexcept : cancel_(std::exchange(o.cancel_, nullptr)) {}
  ObserverToken& operator=(ObserverToken&& o) noexcept {
    if (this != &o) {
      if (cancel_) cancel_();
      cancel_ = std::exchange(o.cancel_, nullptr);
    }
    return *this;
  }
  ~ObserverToken() {
    if (cancel_) cancel_();
  }

 private:
  std::function<void()> cancel_;
};

class Window : public View {
 public:
  Window(Size screen, EdgeInsets safeArea, Timeline& timeline,
         TraitCollection traits = TraitCollection::phone());
  ~Window() override;
  static std::shared_ptr<Window> make(Size screen, EdgeInsets safeArea, Timeline& timeline,
                                      TraitCollection traits = TraitCollection::phone()) {
    return std::make_shared<Window>(screen, safeArea, timeline, traits);
  }
  std::string className() const override { return "Window"; }

  Timeline& timeline() const { return *timeline_; }

  EdgeInsets windowSafeAreaInsets() const { return safeArea_; }
  void setWindowSafeAreaInsets(const EdgeInsets& e);
  const TraitCollection& windowTraits() const { return traits_; }
  // Tells every view and controller whose effective traits change.
  void setWindowTraits(const TraitCollection& t);

  // The root controller's view fills the window.
  void setRootViewController(std::shared_ptr<ViewController> vc);
  ViewController* rootViewController() const { return root_.get(); }
  // The topmost presented controller, or the root.
  ViewController* topViewController() const;

  View* firstResponder() const { return firstResponder_; }
  bool makeFirstResponder(View* v);
  // Grows each time the first responder may have gone out of sight: the
  // keyboard's frame changes or another view becomes first responder. The
  // scroll views around the first responder scroll it into view on their
  // next layout after it grew (see ScrollView).
  std::uint64_t firstResponderRevealRevision() const { return revealRevision_; }

  // --- Simulated keyboard ------------------------------------------------------
  // Height of the keyboard shown for text input when none is given.
  double defaultKeyboardHeight = 336;
  // Shows the keyboard (or changes its height): "will" notifications go out
  // at once with the end frame, "did" ones after `duration` on the timeline.
  void showKeyboard(double height, double duration = 0.25);
  void hideKeyboard(double duration = 0.25);
  // Zero-height rectangle at the bottom when hidden.
  Rect keyboardFrame() const;
  bool isKeyboardVisible() const { return keyboardHeight_ > 0; }
  [[nodiscard]] ObserverToken observeKeyboard(std::function<void(const KeyboardNotification&)> fn);

  // Runs `fn` after each layout of the whole window (a frame drawn on
  // screen lays the window out first): what waits for a view to come into
  // sight looks again then, and nothing runs while the window stays as it is.
  [[nodiscard]] ObserverToken observeLayoutPasses(std::function<void()> fn);
  void noteLayoutPass();

  // --- Touches -------------------------------------------------------------------
  // Simulated fingers, in window coordinates; `id` tells fingers apart. A
  // wheel's touch reaches only the gestures that follow the wheel.
  void touchDown(int id, Point p, TouchSource source = TouchSource::finger);
  void touchMove(int id, Point p);
  void touchUp(int id, Point p);
  void touchCancel(int id);

  // --- Pointer (trackpad or mouse) ------------------------------------------------
  // The pointer moved to `p` (window coordinates): hover recognisers of the
  // view under it and its ancestors begin or change; those it left end.
  void pointerMove(Point p);
  // The pointer left the window: every hover ends.
  void pointerExit();

  // --- Hardware keyboard -----------------------------------------------------------
  // A key pressed on a hardware keyboard. The first key command matching
  // `input` and exactly `modifierFlags` along the responder chain (the
  // first responder, then its superviews) runs; without one, a text input
  // that is first responder takes the key as typed text ("\r" as a line
  // break). False when nothing took the key.
  bool pressKey(const std::string& input, unsigned modifierFlags = 0);

  SystemRecorder& system() { return system_; }

  // The measurer of the views in this window; null uses the layer default.
  const TextMeasurer* textMeasurer() const { return measurer_; }
  void setTextMeasurer(const TextMeasurer* m) {
    if (m == measurer_) return;
    measurer_ = m;
    noteSubtreeDrawingChange();
  }

  // Values every declarative view in this window finds in its environment
  // unless a view above it sets its own, by the key's name: what an app's
  // screens share (its image pipeline, its scratch folder). Setting one lays
  // the window out again, so the views already shown take it.
  void setEnvironmentValue(const std::string& name, std::any value);
  const std::map<std::string, std::any>& environmentValues() const { return environmentValues_; }
  // Grows with every value set.
  std::uint64_t environmentRevision() const { return environmentRevision_; }

  // Presented controllers (sheets, popovers) take the places the window's
  // new size gives them, as after a rotation.
  void layoutSubviews() override;
  // A shown keyboard takes the window's new width and bottom, as after a
  // rotation: the first responder is brought into view again.
  void boundsSizeDidChange(Size oldSize) override;

  // Hooks for gesture recognisers and views.
  void gestureRecognized(GestureRecognizer& g);
  void gestureFinished(GestureRecognizer& g);
  void viewLeavingWindow(View* v);

 private:
  friend class ViewController;
  void placePresented(ViewController& controller);
  void postKeyboard(KeyboardEvent will, KeyboardEvent did, Rect begin, Rect end, double duration);
  // Marks every view of the window for layout, however deep it lies.
  void setWholeTreeNeedsLayout();
  void endSequenceIfIdle();
  std::vector<Touch*> one(Touch& t) { return {&t}; }

  Timeline* timeline_;
  EdgeInsets safeArea_;
  TraitCollection traits_;
  std::shared_ptr<ViewController> root_;
  // The size presented controllers were last placed for.
  Size placedSize_;
  View* firstResponder_ = nullptr;
  std::uint64_t revealRevision_ = 0;
  // Asks the scroll views around the first responder to bring it into view.
  void requestFirstResponderReveal();
  double keyboardHeight_ = 0;
  std::map<int, std::function<void(const KeyboardNotification&)>> keyboardObservers_;
  std::map<int, std::function<void()>> layoutObservers_;
  int nextObserver_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

  std::map<int, Touch> touches_;
  View* touchView_ = nullptr;
  std::shared_ptr<View> touchViewHold_;
  bool viewTouchesCancelled_ = false;
  std::vector<std::shared_ptr<GestureRecognizer>> arena_;
  double touchClock_ = 0;
  SystemRecorder system_;
  const TextMeasurer* measurer_ = nullptr;
  std::vector<std::weak_ptr<GestureRecognizer>> hovered_;
  std::map<std::string, std::any> environmentValues_;
  std::uint64_t environmentRevision_ = 0;
};

}  // namespace zorb::ui
