/*
 * Keeps a status, a prompt answer and a prompt count per permission in parallel arrays under one
 * mutex. A request settles an undetermined status from the stored answer, then posts the result,
 * so later requests find it decided and do not prompt.
 */
#include "platform/permissions/permission_store.h"

namespace zorb::permissions {

namespace {

// The enum value is the array slot, so a new permission needs larger arrays both here and in
// PermissionSettings.
std::size_t index(Permission permission) { return static_cast<std::size_t>(permission); }

}  // namespace

// A mutex cannot be copied, so the copy gets its own; locking the other store gives a consistent
// snapshot, counts included.
PermissionStore::PermissionStore(const PermissionStore& other) {
  std::lock_guard lock(other.mutex_);
  statuses_ = other.statuses_;
  answers_ = other.answers_;
  prompts_ = other.prompts_;
  settingsOpened_ = other.settingsOpened_;
}

PermissionStore::PermissionStore(const PermissionSettings& settings)
    : statuses_(settings.statuses), answers_(settings.grantOnPrompt) {}

PermissionStatus PermissionStore::status(Permission permission) const {
  std::lock_guard lock(mutex_);
  return statuses_[index(permission)];
}

void PermissionStore::setStatus(Permission permission, PermissionStatus status) {
  std::lock_guard lock(mutex_);
  statuses_[index(permission)] = status;
}

void PermissionStore::setPromptAnswer(Permission permission, bool grant) {
  std::lock_guard lock(mutex_);
  answers_[index(permission)] = grant;
}

void PermissionStore::request(Permission permission, runtime::Executor& executor,
                              std::function<void(bool granted)> completion) {
  bool granted = false;
  {
    std::lock_guard lock(mutex_);
    // A reference, so the assignment below updates the store. With the answer false, the first
    // request counts one prompt and stores denied; a second leaves the count at 1.
    auto& status = statuses_[index(permission)];
    if (status == PermissionStatus::undetermined) {
      ++prompts_[index(permission)];
      status = answers_[index(permission)] ? PermissionStatus::granted : PermissionStatus::denied;
    }
    granted = status == PermissionStatus::granted;
  }
  // Posted after the lock is released, so the completion can call the store even if the executor
  // runs it at once.
  executor.post([completion = std::move(completion), granted] {
    if (completion) completion(granted);
  });
}

void PermissionStore::openSettings() {
  std::lock_guard lock(mutex_);
  ++settingsOpened_;
}

int PermissionStore::settingsOpenCount() const {
  std::lock_guard lock(mutex_);
  return settingsOpened_;
}

int PermissionStore::promptCount(Permission permission) const {
  std::lock_guard lock(mutex_);
  return prompts_[index(permission)];
}

}  // namespace zorb::permissions
