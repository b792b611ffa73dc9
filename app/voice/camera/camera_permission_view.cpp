/*
 * Builds the camera permission sheet and the viewfinder as declarative nodes. The sheet keeps no
 * copy of the permission: a build reads the store to choose its texts, and a tap reads it again to
 * choose between opening the settings and asking through the model. The model's answer comes back
 * to a closure that records it, then either dismisses the sheet or bumps a counter to rebuild it.
 */
#include "app/voice/camera/camera_permission_view.h"

#include <memory>

#include "app/telemetry/analytics_view_utilities.h"
#include "app/ui/button_view.h"
#include "app/ui/view_utilities.h"
#include "platform/runtime/cancellable.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::voice {

using namespace ui::nodes;

namespace {

void record(const CameraPermissionViewServices& services, const std::string& name, telemetry::AnalyticsProperties properties) {
  if (services.logEvent) services.logEvent(name, std::move(properties), telemetry::allTrackers());
}

}  // namespace

ui::Node CameraPermissionView(CameraModel& model, permissions::PermissionStore& store,
                              CameraPermissionViewServices services, CameraPermissionViewLengths lengths) {
  // The closures below outlive this call, so they capture pointers to the model and the store, and
  // copies of the services and lengths.
  CameraModel* cameraModel = &model;
  permissions::PermissionStore* permissions = &store;
  telemetry::ZorbCustomSheet sheet{[cameraModel, permissions, services, lengths] {
    return Component([cameraModel, permissions, services, lengths](ui::BuildContext& ctx) {
      // Bumped when an answer arrives, so the face is read again.
      auto redraws = ctx.state<int>(0);
      const bool denied = permissions->status(permissions::Permission::camera) == permissions::PermissionStatus::denied;
      auto primaryAction = [cameraModel, permissions, services, redraws] {
        // Read at tap time rather than taken from `denied`, which dates from the last build and
        // may be stale if access was changed since.
        if (permissions->status(permissions::Permission::camera) == permissions::PermissionStatus::denied) {
          permissions->openSettings();
          return;
        }
        record(services, "voice_mode_permission_request", {{"type", telemetry::AnalyticsValue(std::string("camera"))}});
        // The model drops the answer if it has been destroyed by then, in which case neither the
        // result event nor the dismissal happens.
        cameraModel->requestCameraAccess([services, redraws](bool granted) {
          record(services, "voice_mode_permission_grant_result",
                 {{"type", telemetry::AnalyticsValue(std::string("camera"))},
                  {"result", telemetry::AnalyticsValue(std::string(granted ? "always" : "denied"))}});
          if (granted) {
            if (services.dismiss) services.dismiss();
          } else {
            // The number itself is not shown; setting it makes the component build again, and a
            // status that is now denied turns the button into the settings one.
            redraws.set(redraws.get() + 1);
          }
        });
      };
      return VStack({.alignment = ui::HorizontalAlignment::center},
                    {ImageNode(ui::Image::named("zorb-video-camera", ui::Size{44, 44}))
                         .resizable()
                         .aspectRatio(std::nullopt)
                         .frame(44, 44)
                         .accessibilityIdentifier("camera.permission.icon"),
                     Spacer().frame(std::nullopt, 32),
                     VStack({.alignment = ui::HorizontalAlignment::center,
                             .spacing = appui::scaledMetric(ctx, lengths.innerSpacing)},
                            {Text("Share Camera with Zorb")
                                 .font(ui::Font::preferred(ui::TextStyle::title1).withWeight(ui::FontWeight::medium))
                                 .fixedSize()
                                 .accessibilityIdentifier("camera.permission.title"),
                             Text(denied ? "Open settings to enable camera" : "Zorb can see what's around you")
                                 .font(ui::Font::preferred(ui::TextStyle::subheadline))
                                 .accessibilityIdentifier("camera.permission.subtitle")}),
                     Spacer().frame(std::nullopt, 48),
                     appui::StyledButton(Text(denied ? "Open Settings" : "Allow Camera"), primaryAction, 20)
                         .accessibilityIdentifier("camera.permission.button")
                         .padding(ui::Edge::horizontal, lengths.horizontalPadding)})
          .foregroundColor(ui::Color::system(ui::SystemColor::label))
          .padding(ui::Edge::top, appui::scaledMetric(ctx, lengths.topPadding))
          .padding(ui::Edge::bottom, appui::scaledMetric(ctx, lengths.bottomPadding));
    });
  }};
  return sheet.content();
}

// The image keeps its own proportions and covers the whole space: 400x300 in a space of 300x600 is
// scaled by 2, the larger of 0.75 and 2, to 800x600, so 500 of its width spills over the sides.
ui::Node ViewfinderView(ui::Binding<std::optional<ui::Image>> image) {
  return GeometryReader([image](const ui::GeometryProxy& proxy) {
    // One read serves both the check and the drawing, so the two cannot see different values.
    const std::optional<ui::Image> shown = image.get();
    if (!shown) return EmptyNode();
    return ImageNode(*shown)
        .resizable()
        .aspectRatio(std::nullopt, true)
        .frame(proxy.size.width, proxy.size.height)
        .accessibilityIdentifier("camera.viewfinder.image");
  });
}

}  // namespace zorb::voice
