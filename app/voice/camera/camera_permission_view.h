// CameraPermissionView: the sheet that explains the camera's use in a voice
// conversation and asks for access, or, once access is denied, sends the
// user to the app's page in the system settings. Its face follows the
// camera's authorisation, read afresh at every redraw: "Zorb can see what's
// around you" with "Allow Camera", or "Open settings to enable camera" with
// "Open Settings".
//
// A tap on "Allow Camera" records "voice_mode_permission_request", asks for
// access and records "voice_mode_permission_grant_result" ("always" or
// "denied"); granted closes the sheet, refused keeps it (now with its
// settings face). A tap on "Open Settings" opens the settings page and
// records nothing.
//
// ViewfinderView shows the bound viewfinder image scaled to fill the space
// it is given (it does not clip: the presenter does), or nothing.
//
// Declarative nodes; built and run on the main loop. The model, the store
// and the services must outlive the nodes.
//
//   Node sheet = CameraPermissionView(model, store, services);
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/telemetry/analytics_value.h"
#include "app/voice/camera/camera_model.h"
#include "platform/permissions/permission_store.h"
#include "platform/ui/declarative/node.h"

namespace zorb::voice {

struct CameraPermissionViewServices {
  std::function<void(const std::string& name, const std::optional<telemetry::AnalyticsProperties>& properties,
                     const telemetry::Trackers& trackers)>
      logEvent;
  // Closes the sheet.
  std::function<void()> dismiss;
};

struct CameraPermissionViewLengths {
  double innerSpacing = 5;      // scaled with the text size
  double topPadding = 54;       // scaled with the text size
  double bottomPadding = 36;    // scaled with the text size
  double horizontalPadding = 32;
};

ui::Node CameraPermissionView(CameraModel& model, permissions::PermissionStore& store,
                              CameraPermissionViewServices services, CameraPermissionViewLengths lengths = {});

ui::Node ViewfinderView(ui::Binding<std::optional<ui::Image>> image);

}  // namespace zorb::voice
