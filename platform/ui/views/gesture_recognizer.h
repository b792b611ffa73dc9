// GestureRecognizer: turns the touches of a view (and of its subviews) into
// a gesture, with the platform's state machine: possible, then began,
// changed... ended (continuous gestures) or recognized (discrete ones), or
// failed or cancelled. Recognising one gesture makes the others on the same
// touches fail unless the delegate lets them run together, and cancels the
// touches of the hit view. `requireToFail` makes a gesture wait until
// another has failed (a single tap waiting for a double tap).
//
// Lives on the main loop. Owned by its view; actions are plain callbacks
// that receive the recogniser.
//
//   auto tap = std::make_shared<TapGestureRecognizer>();
//   tap->addAction([&](GestureRecognizer& g) { tapped = true; });
//   view->addGestureRecognizer(tap);
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/core/point.h"
#include "platform/ui/views/timeline.h"
#include "platform/ui/views/touch.h"

namespace zorb::ui {

class View;

enum class GestureState { possible, began, changed, ended, cancelled, failed };
// Discrete gestures end in `recognized`, the same state as ended.
inline constexpr GestureState kGestureRecognized = GestureState::ended;

const char* gestureStateName(GestureState s);

class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
 public:
  using Action = std::function<void(GestureRecognizer&)>;

  GestureRecognizer() = default;
  virtual ~GestureRecognizer() = default;
  virtual const char* className() const { return "GestureRecognizer"; }

  void addAction(Action a) { actions_.push_back(std::move(a)); }
  GestureState state() const { return state_; }
  View* view() const { return view_; }
  bool isEnabled = true;
  bool cancelsTouchesInView = true;
  // Whether a wheel's scroll reaches this gesture. Gestures that pick
  // rather than scroll (a chart's scrubbing) leave it to what scrolls
  // around them.
  bool followsWheel = true;
  std::string name;

  // This gesture recognises only once `other` has failed.
  void requireToFail(const std::shared_ptr<GestureRecognizer>& other);
  // Lets this gesture and another recognise at the same time.
  std::function<bool(GestureRecognizer& other)> shouldRecognizeSimultaneously;
  std::function<bool()> shouldBegin;

  // Location of the touches' centroid in `view` (the window when null);
  // once the last touch has lifted, where the touches were when it did, so
  // an ended gesture reports where it ended.
  Point location(const View* in) const;
  std::size_t numberOfTouches() const { return touches_.size(); }

  // Touch delivery from the window.
  virtual void touchesBegan(const std::vector<Touch*>& touches);
  virtual void touchesMoved(const std::vector<Touch*>& touches);
  virtual void touchesEnded(const std::vector<Touch*>& touches);
  virtual void touchesCancelled(const std::vector<Touch*>& touches);

  // Back to possible, forgetting the touches; called after each sequence.
  virtual void reset();

  // Called by the window when another gesture on the same touches wins.
  void preventedBy(GestureRecognizer& winner);
  bool isTerminal() const {
    return state_ == GestureState::ended || state_ == GestureState::cancelled ||
           state_ == GestureState::failed;
  }

 protected:
  // Moves the state machine; invalid moves are ignored. A move to began or
  // recognised waits while a required gesture is still possible.
  void setState(GestureState s);
  Timeline* timeline() const;
  std::vector<Touch*> touches_;
  Point liftedAt_;  // the centroid, in window coordinates, as the last touch lifted

 private:
  friend class ViewInteraction;
  friend class Window;
  void applyState(GestureState s);
  bool waitingOnRequirements() const;
  void requirementFailed();
  void requirementRecognized();

  GestureState state_ = GestureState::possible;
  bool engaged_ = false;  // has seen touches since the last reset
  std::optional<GestureState> pending_;
  View* view_ = nullptr;
  std::vector<Action> actions_;
  std::vector<std::weak_ptr<GestureRecognizer>> requirements_;
  std::vector<std::weak_ptr<GestureRecognizer>> dependents_;
};

class TapGestureRecognizer : public GestureRecognizer {
 public:
  const char* className() const override { return "TapGestureRecognizer"; }
  int numberOfTapsRequired = 1;
  double allowableMovement = 10;
  // Longest pause between the taps of a multiple tap.
  double maximumTapInterval = 0.35;

  void touchesBegan(const std::vector<Touch*>& touches) override;
  void touchesMoved(const std::vector<Touch*>& touches) override;
  void touchesEnded(const std::vector<Touch*>& touches) override;
  void reset() override;

 private:
  int taps_ = 0;
  Point start_;
  TimerHandle timer_;
};

class LongPressGestureRecognizer : public GestureRecognizer {
 public:
  const char* className() const override { return "LongPressGestureRecognizer"; }
  double minimumPressDuration = 0.5;
  double allowableMovement = 10;

  void touchesBegan(const std::vector<Touch*>& touches) override;
  void touchesMoved(const std::vector<Touch*>& touches) override;
  void touchesEnded(const std::vector<Touch*>& touches) override;
  void reset() override;

 private:
  Point start_;
  TimerHandle timer_;
};

class PanGestureRecognizer : public GestureRecognizer {
 public:
  const char* className() const override { return "PanGestureRecognizer"; }
  // Movement before the pan begins.
  double hysteresis = 10;

  // Movement since the touch went down, in `view`'s coordinate directions.
  Point translation(const View* in) const;
  void setTranslation(Point t, const View* in);
  // Points per second over the last movement.
  Point velocity(const View* in) const;

  void touchesBegan(const std::vector<Touch*>& touches) override;
  void touchesMoved(const std::vector<Touch*>& touches) override;
  void touchesEnded(const std::vector<Touch*>& touches) override;
  void reset() override;

 private:
  Point start_;        // window coordinates
  Point last_;
  Point velocity_;     // window coordinates, per second
  double lastTime_ = 0;
};

class PinchGestureRecognizer : public GestureRecognizer {
 public:
  const char* className() const override { return "PinchGestureRecognizer"; }
  double scale() const { return scale_; }
  void setScale(double s) { scale_ = s; base_ = distance() / s; }

  void touchesBegan(const std::vector<Touch*>& touches) override;
  void touchesMoved(const std::vector<Touch*>& touches) override;
  void touchesEnded(const std::vector<Touch*>& touches) override;
  void reset() override;

 private:
  double distance() const;
  double base_ = 0;
  double scale_ = 1;
};

}  // namespace zorb::ui
