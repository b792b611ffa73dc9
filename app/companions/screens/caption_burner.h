// CaptionBurner: re-encodes a recorded companion clip with its captions
// drawn into every frame and puts the result in place of the recording.
//
// The clip is decoded, each frame handed to the caption renderer, encoded
// again as H.264 at high quality with the audio copied, into the file of the
// same name with the extension ".tmp" (a leftover one is replaced), and then
// renamed over the recording in one step. When anything fails, the recording
// stays as it was and the error comes back: `noVideoTrack` for a file
// without video, `failedToExport` for a file that cannot be re-encoded or a
// captioned copy that cannot replace the recording.
//
// Threading: `burn` is a task on any executor; the re-encoding runs on the
// given background executor, and the progress handler (0 to 1, from the
// encoded time) is called from there. Ownership: shares the renderer;
// borrows the executor.
//
//   CaptionBurner burner(renderer, pool);
//   auto done = co_await burner.burn(clip, [](float p) { ... });
#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "app/companions/animation/animation_review_controller.h"
#include "app/companions/screens/caption_renderer.h"
#include "platform/runtime/executor.h"
#include "platform/runtime/result.h"
#include "platform/runtime/task.h"

namespace zorb::companions {

class CaptionBurner final : public ClipCaptioner {
 public:
  enum class Failure { failedToExport = 1, noVideoTrack = 2 };
  static constexpr std::string_view kErrorDomain = "caption_burner";
  static bool is(const Error& error, Failure failure);

  // The export preset named in `failedToExport` errors.
  static constexpr std::string_view kPresetName = "AVAssetExportPresetHighestQuality";

  CaptionBurner(std::shared_ptr<CaptionRendering> renderer, runtime::Executor& background);

  runtime::Task<Result<void>> burn(std::filesystem::path clip, std::function<void(float)> progress) override;

  static std::filesystem::path temporaryPath(const std::filesystem::path& clip);

 private:
  std::shared_ptr<CaptionRendering> renderer_;
  runtime::Executor& background_;
};

}  // namespace zorb::companions
