// The image feature's media share sheet as the app presents it: the sheet's
// destinations (the social network's composer, Instagram, TikTok, "More"
// and the copy-link row) over the share actions, reaching the window's
// system (URLs, pasteboard, share sheets), the device's photo library, the
// short-video kit and the Instagram hand-off. Shown dark, in a sheet of one
// detent (390 points with "More" on its own row, 310 otherwise), with a
// grabber and a 44-point corner radius.
//
// Runs on the main loop. The sheet's controller keeps the actions, the copy
// row and the hand-off alive through its tree; the photo library, the
// identifier map and the short-video kit belong to the engine and outlive
// every sheet.
//
//   auto sheet = makeImageShareSheet(parts, request, window);
//   top->present(sheet, true);
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/imagegen/engine/image_generation_manager.h"
#include "app/imagegen/share/media_share_actions.h"
#include "platform/featureflags/parameter_store.h"
#include "platform/foundation/json_fwd.h"
#include "platform/foundation/log_level.h"
#include "platform/photos/photo_media_saver.h"
#include "platform/runtime/main_loop.h"
#include "platform/shortvideo/short_video_share_sdk.h"
#include "platform/ui/views/view_controller.h"
#include "platform/ui/views/window.h"

namespace zorb::root {

struct ImageShareSheetParts {
  runtime::MainLoop* loop = nullptr;
  std::function<std::shared_ptr<backend::ZorbBackendProtocol>()> backend;
  std::function<bool(std::string_view gate)> isGateOn;
  // The "lumora" parameters (the post text's template).
  std::function<featureflags::ParameterStore()> lumoraParameters;
  photos::PhotoMediaSaver* photos = nullptr;
  std::map<std::string, std::string>* identifiers = nullptr;
  shortvideo::ShortVideoShareSdk* shortVideo = nullptr;
  // The app's identifier with the photo-sharing service.
  std::string instagramApplicationID;
  // The user's general haptic setting (the copy row's success and error).
  std::function<bool()> hapticsEnabled;
  // The flows' lines go to the app log, the share events to the app's
  // analytics.
  std::function<void(std::string_view, foundation::LogLevel)> log;
  std::function<void(const std::string& name, const foundation::Json& properties)> event;
};

// Analytics properties of the image feature's events (an absent value: null).
foundation::Json analyticsProperties(const std::map<std::string, std::optional<std::string>>& properties);

// The sheet for `request`, its flows on `window`'s system and timeline.
std::shared_ptr<ui::ViewController> makeImageShareSheet(const ImageShareSheetParts& parts,
                                                         const imagegen::MediaShareRequest& request,
                                                         ui::Window& window);

}  // namespace zorb::root
