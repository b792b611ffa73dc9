// ThumbnailGenerator: small pictures of files for attachment tiles, as the
// system's thumbnail service makes them: images are scaled to fit the
// requested size (keeping their proportions), text files become a white
// page with their first lines, PDF documents show their first page fitted
// the same way; other kinds (office files among them) have no thumbnail
// here and answer an error, as do files that cannot be read.
//
// `generateRepresentations` works on the executor it was made with (a
// background pool in the app) and calls its update handler there, once,
// with a thumbnail or an error. `shared()` is the app's generator, set once
// at start-up; empty until then.
//
//   generator.generateRepresentations({path, {160, 160}, 3}, [&](auto image, auto error) { ... });
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "platform/runtime/executor.h"
#include "platform/runtime/result.h"
#include "platform/ui/core/image.h"

namespace zorb::ui {

class FreeTypeTextMeasurer;

class ThumbnailGenerator {
 public:
  struct Request {
    std::filesystem::path file;
    Size size;          // in points
    double scale = 1;   // pixels per point
  };
  using Update = std::function<void(std::optional<Image> thumbnail, std::optional<Error> error)>;

  // `fonts` draws the text of text files; null uses the fallback drawing.
  explicit ThumbnailGenerator(runtime::Executor& queue, const FreeTypeTextMeasurer* fonts = nullptr)
      : queue_(queue), fonts_(fonts) {}

  void generateRepresentations(Request request, Update update);
  // The same work, on the calling thread.
  static Result<Image> generate(const Request& request, const FreeTypeTextMeasurer* fonts = nullptr);

  static std::shared_ptr<ThumbnailGenerator>& shared();

 private:
  runtime::Executor& queue_;
  const FreeTypeTextMeasurer* fonts_;
};

}  // namespace zorb::ui
