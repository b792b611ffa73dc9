// delayingNil: passes present values on at once and absent ones only after
// `interval`, and only when no newer value arrived in the meantime. A view
// that shows the latest value so keeps showing it through a brief gap (a
// reload that clears and refills) instead of flashing empty.
//
// Present values reach the receiver on the sending thread; an absent value
// reaches it on `executor` (so on virtual time in tests). Cancelling the
// subscription drops a pending absent value. The executor must outlive the
// subscriptions.
//
//   delayingNil(model.selectedImage, 300ms, loop).sink([this](const auto& image) { show(image); });
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/runtime/executor.h"
#include "platform/runtime/publisher.h"

namespace zorb::appui {

template <class T>
runtime::Publisher<std::optional<T>> delayingNil(runtime::Publisher<std::optional<T>> upstream,
                                                 runtime::Clock::Duration interval, runtime::Executor& executor) {
  using Out = runtime::Publisher<std::optional<T>>;
  return Out([upstream, interval, &executor](typename Out::Receiver down) {
    struct State {
      std::mutex mutex;
      // Raised by every value: a pending absent value older than the
      // latest value is dropped.
      std::uint64_t generation = 0;
      typename Out::Receiver down;
    };
    auto state = std::make_shared<State>();
    state->down = std::move(down);
    return upstream.subscribeRaw([state, interval, &executor](const std::optional<T>& value) {
      std::uint64_t generation;
      {
        std::lock_guard lock(state->mutex);
        generation = ++state->generation;
      }
      if (value) {
        state->down(value);
        return;
      }
      executor.postAfter(interval, [weak = std::weak_ptr<State>(state), generation] {
        auto s = weak.lock();
        if (!s) return;
        {
          std::lock_guard lock(s->mutex);
          if (generation != s->generation) return;
        }
        s->down(std::nullopt);
      });
    });
  });
}

}  // namespace zorb::appui
