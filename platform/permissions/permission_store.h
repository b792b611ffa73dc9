// PermissionStore: the system's privacy permissions of this app (microphone,
// speech recognition, camera) and the system prompt that asks for them.
//
// Each permission starts at the status its setting gives (undetermined when
// unset). A request on an undetermined permission "shows the prompt": the
// store's prompt answer for that permission (grant unless set otherwise)
// decides the new status, granted or denied. A request on a granted
// permission answers true, on a denied or restricted one false, without a
// prompt. Opening the app's page in the system settings is recorded.
//
// The statuses and answers a store starts from are its settings; the
// store never reads the process environment.
//
// Threading: every method may be called from any thread; `request` answers
// through the given loop, as the system's prompt answers later.
// Ownership: one per app, borrowed by the permission flows.
//
//   PermissionStore store(settings);
//   store.request(Permission::microphone, loop, [](bool granted) { ... });
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>

#include "platform/runtime/executor.h"

namespace zorb::permissions {

enum class Permission : std::uint8_t { microphone, speechRecognition, camera };
enum class PermissionStatus : std::uint8_t { undetermined, granted, denied, restricted };

// What a store starts from, indexed by `Permission`: each status, and
// whether the prompt grants an undetermined permission.
struct PermissionSettings {
  std::array<PermissionStatus, 3> statuses{};
  std::array<bool, 3> grantOnPrompt{true, true, true};
};

class PermissionStore {
 public:
  PermissionStore() = default;
  explicit PermissionStore(const PermissionSettings& settings);
  PermissionStore(const PermissionStore& other);

  PermissionStatus status(Permission permission) const;
  void setStatus(Permission permission, PermissionStatus status);
  // What the prompt answers for an undetermined permission.
  void setPromptAnswer(Permission permission, bool grant);

  // Asks for the permission; `completion` gets whether it is granted, on
  // `executor`, after the status has been updated.
  void request(Permission permission, runtime::Executor& executor, std::function<void(bool granted)> completion);

  // The app's page in the system settings.
  void openSettings();
  int settingsOpenCount() const;
  int promptCount(Permission permission) const;

 private:
  static constexpr std::size_t kCount = 3;
  mutable std::mutex mutex_;
  std::array<PermissionStatus, kCount> statuses_{};
  std::array<bool, kCount> answers_{true, true, true};
  std::array<int, kCount> prompts_{};
  int settingsOpened_ = 0;
};

}  // namespace zorb::permissions
