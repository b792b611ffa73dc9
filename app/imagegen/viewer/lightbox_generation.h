// LightboxGeneration: the making of new media from a lightbox: the retried
// upload of a photo under "Uploading...", the start of a video of the
// shown item (cancelling the one still being written), and the error box
// over the media with its retry, for a failed upload or generation.
//
// Owned by its `LumoraLightboxViewController`, which it refers to; main
// loop only. A retry holds the lightbox until its upload answered; a
// generation holds it weakly.
//
//   lightbox->generation().videoGenerationStreamingError(imageURL);  // shows the box
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/conversation/cells/reply/error_view.h"
#include "platform/runtime/task.h"

namespace zorb::imagegen {

class LumoraLightboxViewController;

class LightboxGeneration {
 public:
  explicit LightboxGeneration(LumoraLightboxViewController& lightbox);

  void showUploadError(const std::string& message, std::function<void()> retry);
  void hideUploadError();
  const std::shared_ptr<conversation::ErrorView>& uploadErrorView() const { return errorView_; }
  const std::shared_ptr<ui::View>& uploadErrorContainer() const { return errorContainer_; }
  // Uploads `jpeg` again under "Uploading...", then shows the uploaded item
  // and starts its video; a failure shows the error box and a toast.
  void showUploadingOverlay(const std::string& jpeg, const std::string& source,
                            const std::optional<std::string>& photoAssetID);
  void startVideoGeneration(const std::optional<std::string>& mode, const std::string& source);
  void videoGenerationStreamingError(const std::string& imageURL);
  // Centres the error box over the media.
  void layout();

 private:
  static runtime::Task<void> runUploadRetry(std::shared_ptr<LumoraLightboxViewController> self, std::string jpeg,
                                            std::string source, std::optional<std::string> photoAssetID);
  static runtime::Task<void> runVideoGeneration(std::weak_ptr<LumoraLightboxViewController> weak, std::string imageURL,
                                                std::optional<std::string> mode, std::string source);

  LumoraLightboxViewController& lightbox_;
  std::shared_ptr<conversation::ErrorView> errorView_;
  std::shared_ptr<ui::View> errorContainer_;
};

}  // namespace zorb::imagegen
