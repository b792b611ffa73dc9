// Named notifications within the process: observers register for a name
// (from any sender) and are called on the posting thread, in the order they
// registered. The application's life-cycle notifications have their names
// here; the app shell posts them as the scene changes state.
//
// Threading: every method may be called from any thread; observers run on
// the posting thread, outside the center's lock.
// Ownership: `defaultCenter()` lives for the process; an observer stays
// until its token is removed (or for good when the token is not kept).
// Example:
//   auto token = center.addObserver(kApplicationWillResignActive, [] { save(); });
//   center.post(kApplicationWillResignActive);
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace zorb::foundation {

inline constexpr std::string_view kApplicationWillResignActive = "UIApplicationWillResignActiveNotification";
inline constexpr std::string_view kApplicationWillEnterForeground = "UIApplicationWillEnterForegroundNotification";
// The app left the screen (after kApplicationWillResignActive), and came
// back to it (after kApplicationWillEnterForeground).
inline constexpr std::string_view kApplicationDidEnterBackground = "UIApplicationDidEnterBackgroundNotification";
inline constexpr std::string_view kApplicationDidBecomeActive = "UIApplicationDidBecomeActiveNotification";

class NotificationCenter {
 public:
  using Token = std::uint64_t;

  static NotificationCenter& defaultCenter();

  Token addObserver(std::string_view name, std::function<void()> observer);
  void removeObserver(Token token);
  // Calls every observer of `name` now, on this thread.
  void post(std::string_view name);

 private:
  struct Entry {
    Token token;
    std::string name;
    std::function<void()> observer;
  };
  std::mutex mutex_;
  Token next_ = 1;
  std::vector<Entry> entries_;
};

}  // namespace zorb::foundation
