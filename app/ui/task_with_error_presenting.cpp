/*
 * Awaits an operation and, if it fails, logs the error before showing the alert.
 */
#include "app/ui/task_with_error_presenting.h"

#include "app/telemetry/app_log.h"

namespace zorb::appui {

runtime::Task<void> taskWithErrorPresenting(runtime::Task<Result<void>> operation, ErrorPresenting presenting) {
  // presenting is held by value across this suspension, but alerts is a raw pointer, so the
  // presenter must outlive the operation.
  Result<void> outcome = co_await std::move(operation);
  if (outcome.ok()) co_return;
  const Error& error = outcome.error();
  std::string line = "taskWithErrorPresenting: " + error.describe();
  if (presenting.log) {
    presenting.log(line, telemetry::LogLevel::error);
  } else {
    telemetry::logMessage(line, telemetry::LogLevel::error);
  }
  if (presenting.alerts) presenting.alerts->presentErrorAlert(presenting.readableDescription(error));
}

}  // namespace zorb::appui
