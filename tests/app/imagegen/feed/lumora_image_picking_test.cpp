// Picking photos, the camera's access flow and the picker container.
#include "app/imagegen/feed/lumora_image_picking.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/imagegen/feed/image_picker_container.h"

namespace zorb::imagegen {
namespace {

using namespace std::chrono_literals;

// A small blank picture; the upload callbacks in these tests ignore its pixels, so its size does
// not matter to them.
ui::Image pickedPicture(int w = 3, int h = 2) { return ui::Image::fromPixels(ui::PixelBuffer(w, h)); }

class LumoraImagePickingTest : public ::testing::Test {
 protected:
  // The callbacks record what would be presented or uploaded. The access request and the picker's
  // result are kept as functions, so a test decides when, and from which thread, the system
  // answers.
  LumoraImagePickingTest() {
    picking_ = std::make_unique<LumoraImagePicking>(
        loop_,
        LumoraImagePicking::Services{
            .hasPresenter = [this] { return presenter_; },
            .cameraAvailable = [this] { return cameraAvailable_; },
            .cameraAuthorization = [this] { return authorization_; },
            .requestCameraAccess = [this](std::function<void(bool)> answer) { pendingAnswer_ = std::move(answer); },
            .presentCamera = [this] { ++cameraShown_; },
            .presentAlert = [this](LumoraImagePicking::Alert a) { alerts_.push_back(std::move(a)); },
            .openSettings = [this] { ++settings_; },
            .presentPickerContainer = [this](auto picked, auto) { picked_ = std::move(picked); },
            .reloadSavedPosts = [this] { ++reloads_; },
            .uploadImage = [this](ui::Image, std::optional<std::string> id, bool skip, std::string source) {
              // Identifier and skip flag appear in the text only when they are set, so a bare
              // source proves that neither was passed.
              singles_.push_back(source + (id ? " " + *id : "") + (skip ? " skip" : ""));
            },
            .bulkUploadAndAnimate = [this](std::vector<LumoraImageUpload::Picked> items, std::string source) {
              bulks_.push_back(std::to_string(items.size()) + " " + source);
            },
            .record = [this](std::string name, auto properties) {
              events_.push_back(name + (properties.count("granted") ? " " + *properties["granted"] : ""));
            },
            .print = [this](std::string_view l) { printed_.emplace_back(l); }});
  }

  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  bool presenter_ = true, cameraAvailable_ = true;
  CameraAuthorization authorization_ = CameraAuthorization::authorized;
  std::function<void(bool)> pendingAnswer_;
  int cameraShown_ = 0, settings_ = 0, reloads_ = 0;
  std::vector<LumoraImagePicking::Alert> alerts_;
  std::function<void(std::vector<std::pair<std::string, ui::Image>>)> picked_;
  std::vector<std::string> singles_, bulks_, events_, printed_;
  std::unique_ptr<LumoraImagePicking> picking_;
};

// Exactly one photo takes the single path, and its identifier "id-1" is dropped on the way. Two
// photos go in bulk, and so does an empty choice, as a batch of 0.
TEST_F(LumoraImagePickingTest, OnePickedPhotoUploadsAloneAndAnyOtherCountInBulk) {
  picking_->presentUploadPicker();
  EXPECT_EQ(reloads_, 1);
  ASSERT_TRUE(picked_);
  picked_({{"id-1", pickedPicture()}});
  picked_({{"id-1", pickedPicture()}, {"id-2", pickedPicture()}});
  picked_({});
  EXPECT_EQ(singles_, (std::vector<std::string>{"zorb_ios_photo_library"}));  // no identifier
  EXPECT_EQ(bulks_, (std::vector<std::string>{"2 zorb_ios_photo_library", "0 zorb_ios_photo_library"}));

  presenter_ = false;
  // The old callback is cleared so that the last check sees only what the call without a presenter
  // does.
  picked_ = nullptr;
  picking_->presentUploadPicker();
  EXPECT_FALSE(picked_);
}

TEST_F(LumoraImagePickingTest, TheCameraOpensAsItsAccessAllows) {
  // The order of the checks shows in the rows. Without a camera a denied status raises no alert,
  // so availability is decided before authorization, and without a presenter nothing is even
  // printed.
  const struct {
    const char* name;
    bool presenter, available;
    CameraAuthorization status;
    int shown;
    std::size_t alerts;
    const char* printed;
  } cases[] = {
      {"no presenter", false, true, CameraAuthorization::authorized, 0, 0, nullptr},
      {"no camera", true, false, CameraAuthorization::denied, 0, 0, "Camera is not available"},
      {"authorized", true, true, CameraAuthorization::authorized, 1, 0, nullptr},
      {"denied", true, true, CameraAuthorization::denied, 0, 1, nullptr},
      {"restricted", true, true, CameraAuthorization::restricted, 0, 1, nullptr},
      {"unknown", true, true, CameraAuthorization::unknown, 0, 0, "Unknown camera authorization status"},
  };
  // Alerts are cleared for each row, so the latest one is copied out here. The last row raises
  // none, which leaves the alert of the restricted row for the checks below.
  LumoraImagePicking::Alert refusal;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    presenter_ = c.presenter;
    cameraAvailable_ = c.available;
    authorization_ = c.status;
    cameraShown_ = 0;
    alerts_.clear();
    printed_.clear();
    picking_->openCamera();
    EXPECT_EQ(cameraShown_, c.shown);
    EXPECT_EQ(alerts_.size(), c.alerts);
    // A null text in the table means that nothing was printed; it is compared as an empty string.
    EXPECT_EQ(printed_.empty() ? std::string() : printed_.back(), c.printed ? c.printed : "");
    // A status that is already decided must never lead to a new access request.
    EXPECT_FALSE(pendingAnswer_);
    if (!alerts_.empty()) refusal = alerts_[0];
  }
  const auto& alert = refusal;
  EXPECT_EQ(alert.title, "Camera Access Required");
  ASSERT_EQ(alert.buttons.size(), 2u);
  EXPECT_EQ(alert.buttons[0].title, "Cancel");
  // Running the button's action opens the settings and records the event; showing the alert alone
  // records nothing.
  alert.buttons[1].action();
  EXPECT_EQ(settings_, 1);
  EXPECT_EQ(events_, (std::vector<std::string>{"camera_permission_settings_opened"}));
}

TEST_F(LumoraImagePickingTest, AnUndecidedCameraAsksAndFollowsTheAnswer) {
  authorization_ = CameraAuthorization::notDetermined;
  for (bool granted : {true, false}) {
    picking_->openCamera();
    ASSERT_TRUE(pendingAnswer_);
    // The answer comes in on another thread, as a system callback may. The join makes sure it has
    // been given before the loop runs, and the loop then carries out what follows from it.
    std::thread([answer = pendingAnswer_, granted] { answer(granted); }).join();
    // Cleared so that the next round's assertion can pass only if openCamera has asked again.
    pendingAnswer_ = nullptr;
    loop_.runUntilIdle();
  }
  // The granted round shows the camera and the refused one the alert, once each.
  EXPECT_EQ(cameraShown_, 1);
  EXPECT_EQ(alerts_.size(), 1u);
  EXPECT_EQ(events_, (std::vector<std::string>{"camera_permission_requested", "camera_permission_response true",
                                               "camera_permission_requested", "camera_permission_response false"}));
}

TEST_F(LumoraImagePickingTest, CameraPhotosAndRequestedPicturesUploadWithTheirSources) {
  // Finishing without a picture neither uploads nor records anything.
  picking_->didFinishPickingMedia(std::nullopt);
  picking_->didFinishPickingMedia(pickedPicture());
  // A requested picture keeps the source it was given and, unlike a camera photo, records no event
  // of its own.
  picking_->uploadRequestedImage(pickedPicture(), "shared_image");
  EXPECT_EQ(singles_, (std::vector<std::string>{"zorb_ios_camera", "shared_image"}));
  EXPECT_EQ(events_, (std::vector<std::string>{"image_feed_camera_roll_upload_camera_photo"}));
}

class ImagePickerContainerTest : public ::testing::Test {
 protected:
  // A second call replaces the container, but the counters go on, so a test that builds two has to
  // expect totals over both.
  void make(bool gate) {
    container_ = std::make_unique<ImagePickerContainer>(
        loop_, pool_,
        ImagePickerContainer::Services{.allowMultiUpload = [gate] { return gate; },
                                       .loadImage = [](const std::string& id) -> std::optional<ui::Image> {
                                         // One id always fails to load, so a test can mix a
                                         // failure into a selection.
                                         if (id == "broken") return std::nullopt;
                                         return pickedPicture();
                                       },
                                       .dismiss = [this] { ++dismissed_; }});
    container_->onPickedImages = [this](auto items) {
      ++deliveries_;
      for (auto& [id, image] : items) delivered_.push_back(id);
    };
    container_->onCancel = [this] { ++cancelled_; };
    container_->viewDidLoad();
  }
  // These tests run on real time because the photos load on pool threads. A timer checks every
  // millisecond and stops the loop when the condition holds or five seconds have passed. The
  // condition is evaluated once more at the end, so a timeout returns false.
  template <class F>
  bool runUntil(F done) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    auto timer = loop_.scheduleTimer(1ms, true, [&] {
      if (done() || std::chrono::steady_clock::now() > deadline) loop_.stop();
    });
    loop_.run();
    return done();
  }

  runtime::MainLoop loop_;
  // The pool is given `loop_` and so must be declared after it; it is then also destroyed before
  // it.
  runtime::ThreadPool pool_{2, loop_};
  std::unique_ptr<ImagePickerContainer> container_;
  int dismissed_ = 0, cancelled_ = 0, deliveries_ = 0;
  std::vector<std::string> delivered_;
};

TEST_F(ImagePickerContainerTest, SelectSwitchesToTenPhotosOnlyWithTheGate) {
  make(false);
  EXPECT_FALSE(container_->showsSelectButton());
  EXPECT_EQ(container_->selectionLimit(), 1);
  make(true);
  EXPECT_TRUE(container_->showsSelectButton());
  // Tapping select raises the limit from 1 to 10 and takes the button away, as the switch is then
  // made.
  container_->selectOverlayTapped();
  EXPECT_FALSE(container_->showsSelectButton());
  EXPECT_EQ(container_->selectionLimit(), 10);
}

TEST_F(ImagePickerContainerTest, ChosenPhotosAreDeliveredOnceWithoutTheOnesThatFailToLoad) {
  make(true);
  container_->didFinishPicking({"a", "broken", "b"});
  // Only the first result counts. If this one were handled too, "c" would be delivered and the
  // container dismissed twice.
  container_->didFinishPicking({"c"});  // a second delivery of the picker
  ASSERT_TRUE(runUntil([&] { return deliveries_ == 1; }));
  // Sorted so that the check does not depend on which photo finished loading first.
  std::sort(delivered_.begin(), delivered_.end());
  EXPECT_EQ(delivered_, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(dismissed_, 1);
  EXPECT_EQ(cancelled_, 0);

  make(false);
  // An empty choice is a cancel, and it dismisses too: the total of 2 is one from each container.
  container_->didFinishPicking({});
  EXPECT_EQ(cancelled_, 1);
  EXPECT_EQ(dismissed_, 2);
}

}  // namespace
}  // namespace zorb::imagegen
