// Shared pieces of the companion animation tests: a collector of stream
// events and the paths of the engine plug-in and the shipped resources.
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "platform/runtime/async_stream.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/task_handle.h"

namespace zorb::companions::testing {

inline std::filesystem::path enginePluginPath() { return ZORB_COMPANION_ENGINE_PATH; }
inline std::filesystem::path resourcesPath() { return ZORB_COMPANION_RESOURCES; }

// Reads a stream on the loop into a list, from construction on.
template <class T>
class Collector {
 public:
  Collector(runtime::Executor& executor, runtime::AsyncStream<T> stream)
      : handle_(runtime::spawn(executor, run(std::move(stream), items_))) {}
  std::vector<T>& items() { return *items_; }

  template <class Case>
  std::vector<Case> only() const {
    std::vector<Case> out;
    for (const auto& item : *items_) {
      if (auto* c = std::get_if<Case>(&item)) out.push_back(*c);
    }
    return out;
  }

 private:
  static runtime::Task<void> run(runtime::AsyncStream<T> stream, std::shared_ptr<std::vector<T>> out) {
    while (auto value = co_await stream.next()) out->push_back(std::move(*value));
  }
  std::shared_ptr<std::vector<T>> items_ = std::make_shared<std::vector<T>>();
  runtime::TaskHandle<void> handle_;
};

}  // namespace zorb::companions::testing
