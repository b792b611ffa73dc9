// LumoraShareSheetViewController: a small dark sheet with one row of large
// icon buttons that share one media item through the system share sheet:
// the picture as a PNG file, a post to Vane (when its app is installed),
// the video mixed with the chosen generated track and speech track, or a
// link to the item's media post.
//
// Every tap logs "image_feed_image_shared" first, then starts its own task;
// any failure on the way (no picture, no video, no file, mixing failed, no
// link) ends that task quietly. Mixing runs on the worker executor.
//
// Lives on the main loop. Tasks are cancelled with the controller.
//
//   auto sheet = std::make_shared<LumoraShareSheetViewController>(services, videoModel, item);
//   presenter->present(sheet, true);
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/imagegen/viewer/lumora_lightbox_video_view_model.h"
#include "app/models/imagegen/lumora_image.h"
#include "platform/runtime/executor.h"
#include "platform/runtime/task.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/core/image.h"
#include "platform/ui/views/button.h"
#include "platform/ui/views/stack_view.h"
#include "platform/ui/views/view_controller.h"

namespace zorb::imagegen {

enum class ShareOption { image, onVane, video, link };

// The option's title as shown ("Share Image", ...).
std::string shareOptionTitle(ShareOption option);

// A button with its icon above its title, 8 points apart.
class ShareButton : public ui::Button {
 public:
  static constexpr double kImagePadding = 8;
  using Button::Button;
  std::string className() const override { return "ShareButton"; }
  std::optional<ShareOption> shareOption;
  ui::Size sizeThatFits(ui::Size size) const override;
  void layoutSubviews() override;
};

// What the system share sheet is handed: the items (texts, file paths or
// URLs) and the activity types left out, if any.
struct ActivitySheetRequest {
  std::vector<std::string> items;
  std::optional<std::vector<std::string>> excludedActivityTypes;
  // On a tablet the sheet is a popover at the centre of the presenting view.
  std::optional<ui::Rect> popoverSourceRect;
};

struct ShareSheetServices {
  std::function<runtime::Task<std::optional<ui::Image>>(LumoraImage)> loadImage;
  // A local file URL or path of the item's video.
  std::function<runtime::Task<std::optional<std::string>>(LumoraImage)> loadVideo;
  std::function<bool(std::string_view url)> canOpenURL;
  std::function<void(const std::string& event, const std::map<std::string, std::optional<std::string>>& properties)>
      logEvent;
  std::function<void(const ActivitySheetRequest&)> presentActivitySheet;
  std::string webOrigin;  // "https://zorb.app"
  std::filesystem::path temporaryDirectory;
  runtime::Executor* workers = nullptr;  // mixing runs here
};

class LumoraShareSheetViewController : public ui::ViewController {
 public:
  static const std::vector<std::string>& allActivityTypes();
  static constexpr const char* kPostToQuillet = "com.apple.UIKit.activity.PostToQuillet";

  LumoraShareSheetViewController(ShareSheetServices services, std::shared_ptr<LumoraLightboxVideoViewModel> videoViewModel,
                                 LumoraImage image);
  std::string className() const override { return "LumoraShareSheetViewController"; }

  const LumoraImage& image() const { return image_; }
  // The buttons in the row, in order.
  std::vector<std::shared_ptr<ShareButton>> buttons() const;

  void viewDidLoad() override;
  virtual void didTapButton(ui::View* sender);
  virtual void presentActivitySheet(std::vector<std::string> items,
                                    std::optional<std::vector<std::string>> excludedActivityTypes);
  virtual runtime::Task<std::optional<ui::Image>> loadImageAsync();
  virtual runtime::Task<std::optional<std::string>> loadVideoAsync();
  virtual void shareLink();

 private:
  runtime::Task<void> shareImage();
  runtime::Task<void> shareOnVane();
  runtime::Task<void> shareVideo();
  // The video mixed with the selected track and the speech track; none when
  // mixing fails.
  runtime::Task<std::optional<std::string>> mixedVideo(std::string video);
  std::optional<std::string> pictureFile(const ui::Image& picture) const;

  ShareSheetServices services_;
  std::shared_ptr<LumoraLightboxVideoViewModel> videoViewModel_;
  LumoraImage image_;
  std::shared_ptr<ui::StackView> stack_;
  std::vector<runtime::TaskHandle<void>> tasks_;
};

}  // namespace zorb::imagegen
