// WhatsNewContent: an announcement ready for display, with its image
// downloaded; WhatsNewContentAndHeight adds the measured height of its body.
//
// `loadWhatsNewContent` never fails: an image that is absent, not a valid
// URL, unreadable, too slow, larger than the HTTP layer's picture cap or
// not an image simply leaves the content without one. The read and the decoding run on the background pool; the
// task resumes on the caller's executor.
//
//   WhatsNewContent content = co_await loadWhatsNewContent(sheet, pool);
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "app/session/screens/whats_new_config.h"
#include "platform/runtime/executor.h"
#include "platform/runtime/task.h"
#include "platform/ui/core/image.h"

namespace zorb::session::screens {

struct WhatsNewContent {
  std::string id;
  std::string shownRangeStart;
  std::string shownRangeEnd;
  std::string title;
  std::string description;
  std::optional<ui::Image> image;
  std::optional<std::string> buttonTitle;
  std::optional<std::string> buttonDeeplink;
};

struct WhatsNewContentAndHeight {
  WhatsNewContent content;
  std::optional<double> height;
  const std::string& id() const { return content.id; }
};

// How long the image's read may take before it counts as failed.
inline constexpr std::chrono::milliseconds kWhatsNewImageTimeout{15000};

// The sheet's image, read whole (http, https or file URLs) and decoded on
// `background`; nothing on any failure.
runtime::Task<std::optional<ui::Image>> loadWhatsNewImage(WhatsNewSheet sheet, runtime::Executor& background,
                                                          std::chrono::milliseconds timeout = kWhatsNewImageTimeout);

// The sheet's fields with its image loaded.
runtime::Task<WhatsNewContent> loadWhatsNewContent(WhatsNewSheet sheet, runtime::Executor& background,
                                                   std::chrono::milliseconds timeout = kWhatsNewImageTimeout);

}  // namespace zorb::session::screens
