// Shared pieces of the appearance tests: a key-value store in a temporary
// file that can be opened again as the next program run would, and runners
// that take a task's result on the loop.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "app/companions/appearance/avatar_appearance.h"
#include "platform/foundation/user_defaults.h"
#include "platform/runtime/task.h"

namespace zorb::companions::testing {

class TemporaryDefaults {
 public:
  TemporaryDefaults() {
    folder_ = std::filesystem::temp_directory_path() /
              ("appearance-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    reopen();
  }
  ~TemporaryDefaults() {
    defaults.reset();
    std::filesystem::remove_all(folder_);
  }
  // Opens the store file anew, as the next run of the program would.
  void reopen() {
    defaults.reset();
    auto opened = foundation::UserDefaults::open(folder_ / "settings.json");
    ASSERT_TRUE(opened.ok());
    defaults = std::move(*opened);
  }
  foundation::UserDefaults& operator*() { return *defaults; }
  foundation::UserDefaults* operator->() { return defaults.get(); }

  std::unique_ptr<foundation::UserDefaults> defaults;

 private:
  std::filesystem::path folder_;
};

template <class T>
runtime::Task<void> into(runtime::Task<T> task, std::optional<T>& out) {
  out = co_await std::move(task);
}

inline runtime::Task<void> into(runtime::Task<void> task, bool& done) {
  co_await std::move(task);
  done = true;
}

inline AvatarAppearance::Outfit outfit(const char* id, std::optional<std::string> prompt = std::nullopt) {
  return {.id = id, .prompt = std::move(prompt)};
}

inline AvatarAppearance::HairStyle hair(const char* id) { return {.id = id}; }

}  // namespace zorb::companions::testing
