// The name of the screen the user is on, carried by every span as
// "screen.name.current"; a change is announced to the screen name change
// listener (once the client has started).
//
// Threading: any thread (a lock guards the state; the listener is called
// outside it).
// Example:
//   provider.setScreenName("chat");
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace zorb::telemetry {

class ScreenNameChangeListener {
 public:
  virtual ~ScreenNameChangeListener() = default;
  virtual void screenNameDidChange(const std::optional<std::string>& previous,
                                   const std::optional<std::string>& current) = 0;
};

class ScreenNameProviderProtocol {
 public:
  virtual ~ScreenNameProviderProtocol() = default;
  virtual std::optional<std::string> screenName() const = 0;
  virtual void setScreenName(const std::string& name) = 0;
};

class ScreenNameProvider final : public ScreenNameProviderProtocol {
 public:
  std::optional<std::string> screenName() const override;
  // Setting the name already stored changes nothing.
  void setScreenName(const std::string& name) override;
  void setTracer(std::shared_ptr<ScreenNameChangeListener> tracer);

 private:
  mutable std::mutex mutex_;
  std::optional<std::string> screenName_;
  std::shared_ptr<ScreenNameChangeListener> tracer_;
};

}  // namespace zorb::telemetry
