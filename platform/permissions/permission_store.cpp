#include "platform/permissions/permission_store.h"

#include <cstdlib>
#include <string>

namespace zorb::permissions {

namespace {

std::size_t index(Permission permission) { return static_cast<std::size_t>(permission); }

}  // namespace

PermissionStore::PermissionStore(const PermissionStore& other) {
  std::lock_guard lock(other.mutex_);
  statuses_ = other.statuses_;
  answers_ = other.answers_;
  prompts_ = other.prompts_;
  settingsOpened_ = other.settingsOpened_;
}

PermissionStore PermissionStore::fromEnvironment() {
  PermissionStore store;
  static const struct {
    Permission permission;
    const char* name;
  } names[] = {{Permission::microphone, "MICROPHONE"}, {Permission::speechRecognition, "SPEECH"}, {Permission::camera, "CAMERA"}};
  for (const auto& n : names) {
    const std::string key = std::string("ZORB_PERMISSION_") + n.name;
    if (const char* value = std::getenv(key.c_str())) {
      const std::string v(value);
      if (v == "granted") store.setStatus(n.permission, PermissionStatus::granted);
      if (v == "denied") store.setStatus(n.permission, PermissionStatus::denied);
      if (v == "restricted") store.setStatus(n.permission, PermissionStatus::restricted);
    }
    if (const char* answer = std::getenv((key + "_ANSWER").c_str())) {
      store.setPromptAnswer(n.permission, std::string(answer) != "deny");
    }
  }
  return store;
}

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
    auto& status = statuses_[index(permission)];
    if (status == PermissionStatus::undetermined) {
      ++prompts_[index(permission)];
      status = answers_[index(permission)] ? PermissionStatus::granted : PermissionStatus::denied;
    }
    granted = status == PermissionStatus::granted;
  }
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
