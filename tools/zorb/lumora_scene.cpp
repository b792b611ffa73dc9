#include "tools/zorb/scenes.h"

#include <iterator>
#include <span>
#include <string>

#include "platform/foundation/app_home.h"
#include "tools/zorb/app_scene.h"
#include "platform/photos/photo_library.h"
#include "tools/devbackend/scene_picture.h"
#include "tools/zorb/app_person.h"
#include "tools/zorb/scene_steps.h"

namespace zorb::tools {

namespace {

constexpr const char* kLumoraAccount = "ann@example.com";

// The public pictures the feed opens with under the camera-roll strip.
constexpr int kPublicPictures = 12;

SceneShot lumoraPage(ui::ViewQuery strip, const char* what, const char* state) {
  return {signInWithGoogle(kLumoraAccount), tapTab("Lumora"), awaitShown(std::move(strip), what),
          awaitShown(ui::byId("lumoraFeed.section"), "the public feed"), draw(state)};
}

// The device's read-write photo access as its settings hold it, with
// `photos` pictures in its library.
SceneStep photoAccess(photos::PhotoAuthorizationStatus status, int photos) {
  return onDevice([status, photos](SceneApp& app) -> Result<void> {
    photos::PhotoLibrary library(photos::PhotoLibrary::defaultFolder(app.home->root()));
    library.setAuthorizationStatus(photos::PhotoAccessLevel::readWrite, status);
    // Photos a person's camera roll might hold.
    static const char* const kPhotos[] = {"a beach holiday by the sea", "a cat at home", "a city street at night",
                                          "a mountain hike at dawn", "a flower garden", "a sunset over the lake"};
    for (int i = 0; i < photos; ++i) {
      const std::string png = devbackend::drawScenePng(kPhotos[i % std::size(kPhotos)], i, 512, 512);
      auto added = library.addImageData(std::span(reinterpret_cast<const std::uint8_t*>(png.data()), png.size()));
      if (!added) return added.error();
    }
    return {};
  });
}

SceneShot withDevice(SceneStep setup, SceneShot shot) {
  shot.insert(shot.begin(), std::move(setup));
  return shot;
}

}  // namespace

ScreenScene lumoraScene() {
  using photos::PhotoAuthorizationStatus;
  return stepScene(
      "lumora", {.publicMediaPosts = kPublicPictures},
      {
          lumoraPage(ui::byId("cameraRoll.photoGridGate"), "the photo access gate", "feed-gate-tall"),
          withDevice(photoAccess(PhotoAuthorizationStatus::denied, 0),
                     lumoraPage(ui::byText("Open Settings"), "the denied strip", "feed-denied")),
          withDevice(photoAccess(PhotoAuthorizationStatus::limited, 2),
                     lumoraPage(ui::byId("cameraRoll.cell"), "the limited strip", "feed-strip-limited")),
      });
}

// The app opened three times on the device before: the gate's photo grid
// collapses once the app has been opened more than three times.
ScreenScene lumoraOpenedBeforeScene() {
  return stepScene("lumora-opened-before", {.publicMediaPosts = kPublicPictures},
                   {withDevice(openedBefore(3), lumoraPage(ui::byId("cameraRoll.continue"), "the photo access gate",
                                                           "feed-gate-collapsed"))});
}

ScreenScene lumoraMinimalGateScene() {
  return stepScene("lumora-minimal-gate",
                   {.flagValues = R"({"feature_gates": {"ios_lumora_minimal_your_photos_upsell_enabled": true}})",
                    .publicMediaPosts = kPublicPictures},
                   {lumoraPage(ui::byId("cameraRoll.continue"), "the text-only gate", "feed-gate-minimal")});
}

}  // namespace zorb::tools
