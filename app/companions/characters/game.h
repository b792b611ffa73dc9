// The games of a companion call and the one channel through which they talk
// back to the character controller.
//
// `Game` is what every game offers the controller: start and stop, action
// detection after a user turn, and the ability and status lines that fill
// the voice prompt's "<<abilitiesPrompt>>" and "<<statusPrompt>>".
// `GameEvents` is what a game reports: a state change (the controller sends
// a new session update; the label is not read) or a request to change the
// scene (`UserRequest`).
//
// `GameEventChannel` buffers without limit and never blocks: games yield
// from any thread; the one consumer attached by the controller receives the
// events on its loop, in yield order. Events yielded while no consumer is
// attached wait for the next one.
//
//   auto channel = std::make_shared<GameEventChannel>();
//   channel->attach(loop, [](const GameEvents& e) { ... });
//   channel->yield(game_event::OnStateChange{"interruptMoveAction"});
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

#include "platform/runtime/executor.h"

namespace zorb::companions {

namespace user_request {
struct GenerateBg { std::string description; };
struct GenerateMusic { std::string description; };
struct ShowBackground { std::int64_t index = 0; };
struct GenerateNewAmbientTrack {};
struct HideBackground {};
struct StartMusic {};
struct StopMusic {};
}  // namespace user_request

using UserRequest = std::variant<user_request::GenerateBg, user_request::GenerateMusic, user_request::ShowBackground,
                                 user_request::GenerateNewAmbientTrack, user_request::HideBackground,
                                 user_request::StartMusic, user_request::StopMusic>;

namespace game_event {
struct OnStateChange { std::string label; };
struct OnUserRequest { UserRequest request; };
}  // namespace game_event

using GameEvents = std::variant<game_event::OnStateChange, game_event::OnUserRequest>;

class Game {
 public:
  virtual ~Game() = default;
  virtual void start() = 0;
  virtual void stop() = 0;
  // Starts the detection for the turn just added; returns at once.
  virtual void detectActions() {}
  virtual bool isRunning() const = 0;
  virtual std::optional<std::string> abilitiesPrompt() const { return std::nullopt; }
  virtual std::optional<std::string> statusPrompt() const { return std::nullopt; }
};

class GameEventChannel {
 public:
  using Handler = std::function<void(const GameEvents&)>;

  // Never blocks, never fails; any thread.
  void yield(GameEvents event);
  // The consumer: `handler` runs on `executor` for every event, buffered
  // ones first. Replaces an earlier consumer.
  void attach(runtime::Executor& executor, Handler handler);
  // Events after this wait for the next consumer.
  void detach();
  std::size_t pendingCount() const;

 private:
  void scheduleDrain();
  void drain(std::uint64_t generation);

  mutable std::mutex mutex_;
  std::deque<GameEvents> queue_;
  runtime::Executor* executor_ = nullptr;
  Handler handler_;
  std::uint64_t generation_ = 0;
  bool drainScheduled_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

 public:
  ~GameEventChannel();
};

}  // namespace zorb::companions
