/*
 * Draws the voice camera's frames and keeps the camera model, the session and the permission sheet
 * in step. Publishers write into local states, and each build picks its layers from those states.
 * The model sits in a holder kept in the canvas's state: appearing lends it to the shared
 * environment and to the session's camera feed, and disappearing or destroying the holder takes it
 * back. The sheet's binding passes a close on to the model and then acts on the access the user
 * gave.
 */
#include "app/voice/screen/voice_canvas_view.h"

#include "app/ui/stroke_border.h"
#include "app/voice/camera/camera_model.h"
#include "app/voice/camera/camera_permission_view.h"
#include "app/voice/screen/follow_publisher.h"
#include "app/voice/session/voice_manager.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::voice {

using namespace ui::nodes;

namespace {

// The model lives as long as the canvas's state; lending ends when the
// canvas leaves the screen, or goes with its host without leaving it.
struct CanvasModel {
  std::unique_ptr<CameraModel> model;
  // Set on appearing. It is empty before that, and takeBack then has nothing to do.
  std::weak_ptr<VoiceScreenEnvironment> lentTo;
  ~CanvasModel() { takeBack(); }
  // Runs on disappearing and again from the destructor, so a second call must find nothing to do.
  // Each pointer is cleared only if it still names this model: when another canvas has lent its
  // own in the meantime, that loan stays.
  void takeBack() {
    auto env = lentTo.lock();
    if (!env || !model) return;
    if (env->shared.cameraModel == model.get()) env->shared.cameraModel = nullptr;
    if (!env->voiceManager) return;
    VoiceCameraFeed& feed = env->voiceManager->camera();
    if (feed.cameraModel() == model.get()) feed.setCameraModel(nullptr);
  }
};

}  // namespace

ui::Node VoiceCanvasView(std::shared_ptr<VoiceScreenEnvironment> env,
                         std::function<std::unique_ptr<CameraModel>()> makeCameraModel,
                         permissions::PermissionStore& permissionStore) {
  permissions::PermissionStore* store = &permissionStore;
  return Component([env, makeCameraModel, store](ui::BuildContext& ctx) {
    auto holder = ctx.state<std::shared_ptr<CanvasModel>>(std::make_shared<CanvasModel>()).get();
    // The factory is asked only while the holder has no model, so rebuilds keep using the same
    // one. Without a model the sheet and the frame subscription below are left out.
    if (!holder->model && makeCameraModel) holder->model = makeCameraModel();
    auto isVoicePresented = ctx.state<bool>(false);
    auto isCharacterPresented = ctx.state<bool>(false);
    auto shareShown = ctx.state<bool>(false);
    auto cameraOn = ctx.state<bool>(false);
    auto frame = ctx.state<std::optional<ui::Image>>(std::nullopt);
    auto sheetShown = ctx.state<bool>(false);
    CameraModel* model = holder->model.get();
    VoiceManager* voice = env->voiceManager;

    const bool on = cameraOn.get();
    const bool companion = isCharacterPresented.get();
    const bool improved = env->gate("ios_camera_ui_improvements_enabled");
    // Read-only for the viewfinder: frames come from the model's publisher through `frame`, and a
    // write from the view is dropped.
    ui::Binding<std::optional<ui::Image>> image([frame] { return frame.get(); }, [](std::optional<ui::Image>) {});

    std::vector<ui::Node> layers;
    if (!companion && on) {
      layers.push_back(ViewfinderView(image)
                           .opacity(improved ? 1 : 0.4)
                           .allowsHitTesting(false)
                           .accessibilityIdentifier("voiceCanvas.preview"));
    }
    if (!companion && on && improved) {
      // The gradient image is flipped top to bottom and used as a mask, so black shows where the
      // flipped image is opaque; the 0.6 opacity then thins it.
      ui::Node mask = ImageNode(ui::Image::named("EasingTopGradient", ui::Size{1, 1}))
                          .resizable()
                          .maxWidth()
                          .scaleEffect(1, -1);
      layers.push_back(ColorNode(ui::Color::black())
                           .mask(mask)
                           .frame(std::nullopt, kCanvasGradientHeight)
                           .accessibilityIdentifier("voiceCanvas.gradient")
                           .opacity(0.6)
                           .frame(std::nullopt, std::nullopt, 1e300, std::nullopt, std::nullopt, 1e300,
                                  ui::Alignment::bottom())
                           .allowsHitTesting(false));
    }
    // Added in all states, so the stack has a child even with the camera off. The full-screen
    // preview lies under it, the small preview over it.
    layers.push_back(ColorNode(ui::Color::clear()));
    if (companion && on) {
      const ui::ShapeSpec rounded{ui::ShapeKind::roundedRectangle, 12, true};
      // The outer frame puts the preview in the bottom-leading corner and the offset moves it from
      // there. On a canvas 800 points high it spans 552 to 660 from the top: its bottom edge is at
      // 800 - 140 and its top 108 higher.
      layers.push_back(ViewfinderView(image)
                           .frame(kSmallPreviewWidth, kSmallPreviewHeight)
                           .clipShape(rounded)
                           .overlay(appui::StrokeBorder::standard(rounded))
                           .accessibilityIdentifier("voiceCanvas.smallPreview")
                           .offset(kSmallPreviewLeading, -kSmallPreviewRaise)
                           .frame(std::nullopt, std::nullopt, 1e300, std::nullopt, std::nullopt, 1e300,
                                  ui::Alignment::bottomLeading())
                           .allowsHitTesting(false));
    }

    // Hidden by opacity and not removed, so the subscriptions and the loan of the model go on
    // outside voice mode.
    ui::Node canvas = ZStack(layers).opacity(isVoicePresented.get() ? 1 : 0);
    auto closed = [env, model] {
      if (!model || !env->voiceManager) return;
      // The outcome is read from the model at closing time; the sheet does not pass it. nullopt
      // toggles, so the camera comes on when it was off.
      if (model->authorization() == VoiceCamera::Authorization::authorized) {
        env->event("voice_mode_camera_authorized");
        env->voiceManager->camera().setCameraEnabled(std::nullopt);
      } else {
        env->event("voice_mode_camera_denied");
      }
    };
    ui::Binding<bool> sheet([sheetShown] { return sheetShown.get(); },
                            [sheetShown, model, closed](bool shown) {
                              // The old value is read before it is overwritten, so only a change
                              // from shown to hidden counts as a close. Dismissing sets the state
                              // to false, tells the model false and calls closed() once; when the
                              // model's publisher reports that false, the follower finds the state
                              // equal and leaves the setter alone.
                              const bool was = sheetShown.get();
                              sheetShown.set(shown);
                              if (model && model->presentCameraPermissionSheet.value() != shown) {
                                model->presentCameraPermissionSheet.send(shown);
                              }
                              if (was && !shown) closed();
                            });
    if (model) {
      canvas = canvas
                   .sheet(sheet,
                          [model, store, env, sheet] {
                            CameraPermissionViewServices services;
                            services.logEvent = env->logEvent;
                            services.dismiss = [sheet] { sheet.set(false); };
                            return CameraPermissionView(*model, *store, services);
                          })
                   .onReceive(followPublisher<bool>(model->presentCameraPermissionSheet,
                                                    [sheet](const bool& v) {
                                                      if (sheet.get() != v) sheet.set(v);
                                                    }))
                   .onReceive(followPublisher<std::optional<ui::Image>>(
                       model->viewfinderImage, [frame](const std::optional<ui::Image>& f) { frame.set(f); }));
    }
    if (env->mainScreen.isVoicePresented) {
      canvas = canvas.onReceive(followPublisher<bool>(*env->mainScreen.isVoicePresented, [isVoicePresented](const bool& v) {
        if (isVoicePresented.get() != v) isVoicePresented.set(v);
      }));
    }
    if (env->mainScreen.isCharacterPresented) {
      canvas = canvas.onReceive(followPublisher<bool>(*env->mainScreen.isCharacterPresented, [isCharacterPresented](const bool& v) {
        if (isCharacterPresented.get() != v) isCharacterPresented.set(v);
      }));
    }
    // The clip-sharing cover follows the session's request; closing it
    // answers the request.
    if (env->companions.characterShareSheet) {
      VoiceManager* session = voice;
      ui::Binding<bool> cover([shareShown] { return shareShown.get(); },
                              [shareShown, session](bool shown) {
                                shareShown.set(shown);
                                // Sending only a value that differs stops an echo between this
                                // state and the session's switch.
                                if (session->switches().showCharacterShareSheet().value() != shown)
                                  session->switches().showCharacterShareSheet().send(shown);
                              });
      canvas = canvas.fullScreenCover(cover, [env] { return env->companions.characterShareSheet(); })
                   .onReceive(
                       followPublisher<bool>(voice->switches().showCharacterShareSheet(), [shareShown](const bool& v) {
                         if (shareShown.get() != v) shareShown.set(v);
                       }));
    }
    return canvas
        .onReceive(followPublisher<bool>(voice->switches().enableCamera(),
                                         [cameraOn](const bool& v) {
                                           if (cameraOn.get() != v) cameraOn.set(v);
                                         }))
        .onAppear([env, model, holder] {
          // Noted before lending, since takeBack finds the environment through it. Without it the
          // shared pointer and the feed would go on naming a model that is destroyed with the
          // canvas.
          holder->lentTo = env;
          env->shared.cameraModel = model;
          if (env->voiceManager) env->voiceManager->camera().setCameraModel(model);
        })
        .onDisappear([holder] { holder->takeBack(); });
  });
}

}  // namespace zorb::voice
