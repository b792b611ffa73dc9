#include "app/ui/throttle_manager.h"

#include <utility>

namespace zorb::appui {

// Shared with the jobs handed to the loop so that a job arriving after the
// manager is gone finds the state marked dead and does nothing.
struct ThrottleManager::State {
  std::optional<Action> pending;
  std::optional<runtime::Cancellable> sleeper;
  bool alive = true;
};

ThrottleManager::ThrottleManager(runtime::MainLoop& loop, Duration minimumInterval)
    : loop_(loop), minimumInterval_(minimumInterval), state_(std::make_shared<State>()) {}

ThrottleManager::~ThrottleManager() {
  state_->alive = false;
  state_->pending.reset();
  if (state_->sleeper) state_->sleeper->cancel();
  state_->sleeper.reset();
}

void ThrottleManager::throttle(Action action) {
  // The action crosses threads inside a shared holder; the job only runs
  // on the loop, where the state lives.
  auto holder = std::make_shared<Action>(std::move(action));
  std::weak_ptr<State> weak = state_;
  loop_.async([this, weak, holder] {
    auto state = weak.lock();
    if (!state || !state->alive) return;
    schedule(std::move(*holder));
  });
}

void ThrottleManager::schedule(Action action) {
  loop_.assertCurrent();
  state_->pending = std::move(action);
  if (state_->sleeper) state_->sleeper->cancel();
  std::weak_ptr<State> weak = state_;
  state_->sleeper = loop_.scheduleTimer(minimumInterval_, false, [this, weak] {
    auto state = weak.lock();
    if (!state || !state->alive) return;
    runPending();
  });
}

void ThrottleManager::cancel() {
  loop_.assertCurrent();
  state_->pending.reset();
  if (state_->sleeper) state_->sleeper->cancel();
  state_->sleeper.reset();
}

void ThrottleManager::flush() {
  loop_.assertCurrent();
  if (state_->sleeper) state_->sleeper->cancel();
  std::weak_ptr<State> weak = state_;
  loop_.async([this, weak] {
    auto state = weak.lock();
    if (!state || !state->alive) return;
    runPending();
  });
}

void ThrottleManager::runPending() {
  loop_.assertCurrent();
  std::optional<Action> action = std::exchange(state_->pending, std::nullopt);
  // Cleared without cancelling: this may be the sleeper's own tick. The
  // handle is released first so dropping it does not cancel anything.
  if (state_->sleeper) state_->sleeper->release();
  state_->sleeper.reset();
  if (action && *action) (*action)();
}

bool ThrottleManager::hasPending() const { return state_->pending.has_value(); }

}  // namespace zorb::appui
