// taskWithErrorPresenting: runs an operation that may fail and, when it
// does, writes one error line to the app log ("taskWithErrorPresenting: "
// and the error) and shows the error's readable description in an error
// alert. The failure goes no further: the task itself never fails.
//
// Spawn it on the main loop; the logging and the alert happen there after
// the operation has returned.
//
//   spawnDetached(loop, taskWithErrorPresenting(renameChat(id, title), errorPresenting));
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "app/telemetry/log_level.h"
#include "app/ui/alert_presenter.h"
#include "platform/runtime/result.h"
#include "platform/runtime/task.h"

namespace zorb::appui {

struct ErrorPresenting {
  const AlertPresenter* alerts = nullptr;
  // The sentence for the user; the error's message by default.
  std::function<std::string(const Error&)> readableDescription = [](const Error& e) { return e.message(); };
  // The app log by default.
  std::function<void(std::string_view, telemetry::LogLevel)> log;
};

runtime::Task<void> taskWithErrorPresenting(runtime::Task<Result<void>> operation, ErrorPresenting presenting);

}  // namespace zorb::appui
