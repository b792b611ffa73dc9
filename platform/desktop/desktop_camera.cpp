/*
 * Presenting a camera leads to a file chooser, whose answer ends as `takePicture` or `cancel` on
 * the controller. `install` hooks into the recorder, `shoot` opens the chooser and `photoIn` reads
 * and decodes the file. The answer may come long after the call, so its callback checks that
 * everyone concerned is still there.
 */
#include "platform/desktop/desktop_camera.h"

#include <cstdint>
#include <cstdio>
#include <utility>

#include "platform/desktop/desktop_file_chooser.h"
#include "platform/ui/core/image_codec.h"
#include "platform/ui/views/ui_thread.h"

namespace zorb::desktop {
namespace {

// Larger files are no photos a camera takes; they are left unread.
constexpr std::uintmax_t kLargestPhoto = 64u << 20;

}  // namespace

void DesktopCamera::install(ui::SystemRecorder& system) {
  // The earlier handler moves into the new one and runs first, so several installs on one recorder
  // chain instead of replacing each other.
  system.presented = [this, before = std::move(system.presented)](const std::shared_ptr<ui::ViewController>& controller) {
    if (before) before(controller);
    auto camera = std::dynamic_pointer_cast<ui::ImagePickerController>(controller);
    if (camera && camera->sourceType == ui::ImagePickerController::SourceType::camera) shoot(camera);
  };
}

void DesktopCamera::shoot(const std::shared_ptr<ui::ImagePickerController>& camera) {
  ZORB_ASSERT_UI_THREAD();
  DesktopFileChooser::Request request{.action = DesktopFileChooser::Action::open,
                                      .title = kTitle,
                                      .multiple = false,
                                      .mimeTypes = {"image/png", "image/jpeg", "image/webp"},
                                      .folder = folder_};
  std::weak_ptr<ui::ImagePickerController> weak = camera;
  std::weak_ptr<int> alive = alive_;
  DesktopFileChooser::show(parent_, std::move(request), [alive, weak](std::vector<std::filesystem::path> files) {
    auto camera = weak.lock();
    if (!camera || alive.expired() || !camera->presentingViewController()) return;
    // An empty list is a cancelled chooser. Both it and an unusable file leave `photo` empty, but
    // only the file is reported.
    std::optional<ui::Image> photo = files.empty() ? std::nullopt : photoIn(files.front());
    if (!photo) {
      if (!files.empty()) std::fprintf(stderr, "zorb: %s is no picture the camera can take\n", files.front().c_str());
      camera->cancel();
      return;
    }
    camera->takePicture(*photo);
  });
}

std::optional<ui::Image> DesktopCamera::photoIn(const std::filesystem::path& file) {
  // The limit is inclusive: a file of exactly 67108864 bytes (64 << 20) is still read.
  auto bytes = DesktopFileChooser::readChosen(file, kLargestPhoto);
  if (!bytes) return std::nullopt;
  auto image = ui::decodeImage(*bytes);
  if (!image) return std::nullopt;
  return std::move(*image);
}

}  // namespace zorb::desktop
