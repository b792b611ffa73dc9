#include "app/shell/view_model.h"

#include "app/telemetry/app_log.h"

namespace zorb::shell {

ViewModel::ViewModel(std::optional<std::filesystem::path> documents, runtime::MainLoop* loop)
    : ttftStore(std::move(documents), loop, [](std::string_view line) {
        // The store's two notices are diagnostics: the app's log, never
        // the reply on standard output.
        telemetry::logMessage(line, telemetry::LogLevel::warning);
      }) {}

}  // namespace zorb::shell
