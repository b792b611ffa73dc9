// The lightbox's test set-up: a lightbox in a window on virtual time, with
// services that record what the lightbox asks of the engine and the app.
// The set-up's code is compiled once, in app_imagegen_viewer_test_fixture.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/imagegen/viewer/lumora_lightbox_view_controller.h"
#include "platform/ui/core/pixel_buffer.h"
#include "platform/ui/views/window.h"

namespace zorb::imagegen {

using namespace std::chrono_literals;

class Presenter : public LumoraLightboxViewControllerDelegate {
 public:
  void lightboxDidLike(const LumoraImage& item, bool isVideo) override;
  void lightboxDidUnlike(const LumoraImage& item) override;
  void lightboxWillClose() override;
  void lightboxDidClose(LumoraLightboxViewController&) override;
  std::vector<std::string> events;
};

LumoraImage picture(const std::string& url = "https://assets.zorb.dev/u/1/pic.jpg");

class LightboxTest : public ::testing::Test {
 protected:
  LightboxTest();
  ~LightboxTest() override;

  LightboxServices services();
  runtime::Task<LumoraImageUpload::Outcome> answer(std::string jpeg);

  std::shared_ptr<LumoraLightboxViewController> open(LumoraImage item, bool hasParent = false,
                                                     DisplayLayout layout = DisplayLayout::normal,
                                                     ui::Size screen = {390, 844});
  void deliverPicture(std::size_t index, ui::Size size = {1024, 1024});
  const AnalyticsProperties* event(const std::string& name) const;

  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  ui::ManualTimeline timeline_;
  std::shared_ptr<ui::Window> window_;
  std::set<std::string> gates_;
  std::shared_ptr<Presenter> presenter_ = std::make_shared<Presenter>();
  std::vector<std::pair<LumoraImage, std::function<void(std::optional<ui::Image>)>>> pictureRequests_;
  std::vector<std::string> videoRequests_;
  std::vector<std::vector<std::string>> audioRequests_;
  std::vector<std::string> audioFiles_;
  std::vector<std::string> videos_;
  std::vector<std::string> uploads_;
  bool uploadFails_ = false;
  std::string uploadError_ = "The network connection was lost.";
  std::map<std::string, std::vector<std::string>> audioCache_;
  std::map<std::string, LumoraImage> uploaded_;
  std::vector<std::optional<LumoraImage>> displayed_;
  std::vector<std::string> toasts_;
  std::vector<std::pair<std::string, AnalyticsProperties>> recorded_;
  std::vector<std::string> printed_;
  std::vector<std::string> logged_;
  std::vector<std::string> calls_;
  std::optional<LumoraPrompt> lastPrompt_;
  bool loading_ = false;
  bool editing_ = false;
  std::vector<std::pair<std::string, LumoraPrompt>> requestIDToPrompt_;
  std::vector<LightboxVideoPrompt> videoPrompts_;
  std::map<std::string, LumoraImageEditConversation> conversations_;
  std::vector<LumoraPost> savedPosts_;
  // The first view under `root` (the window by default) with the id.
  ui::View* findId(const std::string& id, ui::View* root = nullptr) const;
  // A finger down and up at the middle of `view`.
  void tapView(ui::View& view);
  bool has(const std::string& call) const;
};

}  // namespace zorb::imagegen
