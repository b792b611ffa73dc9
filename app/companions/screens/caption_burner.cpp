/*
 * Runs the whole re-encoding as one block of work on the background executor while the calling
 * coroutine waits for its result. The block clears the temporary path, transcodes into it with the
 * renderer painting the frames, and renames the result over the recording. Errors carry this
 * class's own domain and a kind as their code, which is what the matching test compares.
 */
#include "app/companions/screens/caption_burner.h"

#include <system_error>

#include "platform/media/video_transcoder.h"

namespace zorb::companions {

namespace fs = std::filesystem;

namespace {

Error failure(CaptionBurner::Failure kind, const std::string& message) {
  return Error(std::string(CaptionBurner::kErrorDomain), message, static_cast<int>(kind));
}

}  // namespace

bool CaptionBurner::is(const Error& error, Failure kind) {
  return error.domain() == kErrorDomain && error.code() == static_cast<int>(kind);
}

CaptionBurner::CaptionBurner(std::shared_ptr<CaptionRendering> renderer, runtime::Executor& background)
    : renderer_(std::move(renderer)), background_(background) {}

// The last extension is swapped, so "/clips/a.mp4" gives "/clips/a.tmp". The result stays in the
// clip's folder, which lets the final rename work within one directory.
fs::path CaptionBurner::temporaryPath(const fs::path& clip) {
  fs::path temporary = clip;
  temporary.replace_extension("tmp");
  return temporary;
}

runtime::Task<Result<void>> CaptionBurner::burn(fs::path clip, std::function<void(float)> progress) {
  const fs::path temporary = temporaryPath(clip);
  auto renderer = renderer_;
  // The block holds its own copies of the paths, the handler and the shared renderer, so it reads
  // no member of the burner from the background thread.
  auto work = [clip, temporary, renderer, progress]() -> Result<void> {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    auto encoded = media::transcodeVideo(
        {.input = clip, .output = temporary},
        [renderer](std::uint8_t* bgra, int width, int height, int bytesPerRow, double seconds) {
          if (renderer) renderer->render(bgra, width, height, bytesPerRow, seconds);
        },
        [progress](double fraction) {
          if (progress) progress(static_cast<float>(fraction));
        });
    if (!encoded) {
      if (encoded.error().code() == media::kNoVideoTrackCode) {
        return failure(Failure::noVideoTrack, encoded.error().message());
      }
      return failure(Failure::failedToExport,
                     std::string(kPresetName) + ": " + encoded.error().message());
    }
    // One rename replaces the recording: either the captioned clip is in
    // place or the recording is untouched.
    std::error_code moved;
    fs::rename(temporary, clip, moved);
    if (moved) {
      fs::remove(temporary, ignored);
      return failure(Failure::failedToExport, "cannot replace " + clip.string() + ": " + moved.message());
    }
    return {};
  };
  Result<void> result = co_await runtime::runOn(background_, std::move(work));
  co_return result;
}

}  // namespace zorb::companions
