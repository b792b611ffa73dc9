// The compile of a LaTeX artifact for its preview: the source goes to the
// backend's code runner (language "latex"); the runner's "document.pdf" is
// downloaded (http and https only, following redirects; a non-2xx answer,
// a body past the HTTP layer's document cap or one that is not a PDF is an
// error and nothing is cached), handed to the sheet's model under
// the artifact's key, and saved for sharing as a file of its own (a safe
// name made from the title, in a folder of the artifact's own under the
// temporary "PDF" folder, so saving one never removes another sheet's file).
// A model that already holds the artifact's PDF answers at once with no
// request. A runner answer without "document.pdf" is an error too.
//
// Runs on the main loop as a task; the runner call and the download suspend
// it. The model is written on the main loop.
//
//   LatexPdfServices services{.runCode = [backend](auto r) { return backend->assistant().runCode(std::move(r)); },
//                             .temporaryDirectory = fs::temp_directory_path()};
//   Result<std::string> pdf = co_await loadLatexPreview(services, *model, artifact);
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "api/backend/call_outcome.h"
#include "app/conversation/artifacts/artifact_sheet_model.h"
#include "app/models/code_run.h"
#include "platform/runtime/result.h"
#include "platform/runtime/task.h"

namespace zorb::conversation::artifacts {

struct LatexPdfServices {
  std::function<runtime::Task<backend::CallOutcome<models::CodeRunResult>>(models::CodeRunRequest)> runCode;
  std::filesystem::path temporaryDirectory;
  // App log lines; telemetry::logMessage when empty.
  std::function<void(const std::string& line, int level)> log;
  // The download's time-out.
  double downloadTimeoutSeconds = 60;
};

// A file name made from a model-written title: separators, control
// characters and a leading dot replaced, at most 80 bytes, "Artifact" when
// nothing is left; ".pdf" appended.
std::string safePdfFileName(const std::string& title);

// The PDF's bytes, or the error the preview shows.
runtime::Task<Result<std::string>> loadLatexPreview(LatexPdfServices services,
                                                    std::shared_ptr<ArtifactSheetViewModel> model,
                                                    markdown::RawArtifact artifact);

}  // namespace zorb::conversation::artifacts
