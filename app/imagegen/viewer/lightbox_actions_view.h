// LightboxActionsView: the strip under the lightbox's media: like, save,
// share and text-to-speech round buttons on the left and the make-video
// control (with an optional duration label) on the right. It keeps the like
// and save flags, swaps the like icon, hands video progress to the
// make-video control and reports every action to its delegate.
//
// Gates are read by name at the moment of use: "ios_show_delvar_button"
// (the make-video control shown), "ios_show_video_gen_duration" (its
// duration label too) and "ios_lumora_allow_video_gen_during_generation"
// (the modes menu stays while a video is made).
//
// Lives on the main loop. The delegate is held weakly; the make-video
// callbacks do nothing once the bar is gone.
//
//   auto bar = std::make_shared<LightboxActionsView>(item, context);
//   bar->delegate = lightbox;
//   bar->updateVideoGenerationProgress(false, 37);
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/imagegen/library/circle_icon_button.h"
#include "app/imagegen/library/custom_video_button.h"
#include "platform/ui/views/label.h"

namespace zorb::imagegen {

class LightboxActionsViewDelegate {
 public:
  virtual ~LightboxActionsViewDelegate() = default;
  virtual void actionsViewDidChangeLike(bool liked, bool automatic) = 0;
  virtual void actionsViewDidTapSave() = 0;
  virtual void actionsViewDidTapShare() = 0;
  virtual void actionsViewDidRequestVideo(const std::optional<std::string>& mode) = 0;
  virtual void actionsViewDidRequestVideoPrompt(bool isSpeech) = 0;
  virtual void actionsViewDidTapTextToSpeech() = 0;
};

struct LightboxActionsContext {
  VideoButtonContext video;  // its timeline also runs the save button
  std::function<bool(std::string_view gate)> checkGate;
};

class LightboxActionsView : public ui::View {
 public:
  static constexpr double kButtonSize = 40;
  static constexpr double kSpacing = 8;

  LightboxActionsView(LumoraImage image, LightboxActionsContext context);
  ~LightboxActionsView() override;
  std::string className() const override { return "LightboxActionsView"; }

  const LumoraImage& image() const { return image_; }
  // Replaces the item and hands it to the make-video control.
  void setImage(LumoraImage image);
  std::weak_ptr<LightboxActionsViewDelegate> delegate;

  const std::shared_ptr<CircleIconButton>& claimButton() const { return claimButton_; }
  const std::shared_ptr<LoadableCircleIconButton>& saveButton() const { return saveButton_; }
  const std::shared_ptr<CircleIconButton>& shareButton() const { return shareButton_; }
  const std::shared_ptr<CircleIconButton>& ttsButton() const { return ttsButton_; }
  const std::shared_ptr<ui::Label>& videoGenDurationLabel() const { return durationLabel_; }
  const std::shared_ptr<CustomVideoButton>& customizeVideoButton() const { return videoButton_; }
  bool isLiked() const { return isLiked_; }
  bool isSaved() const { return isSaved_; }

  virtual void configure(bool isLiked, bool isSaved);
  virtual void setLiked(bool liked);
  virtual void didTapLike();
  // `progress` in percent; 100 offers to redo the video.
  virtual void updateVideoGenerationProgress(bool immediate, double progress);
  void didTapSave();
  void didTapShare();
  void didTapTTS();
  void didTapVideo();
  void didTapVideoPrompt();
  // The make-video control's mode choice.
  void didPickMode(const std::string& mode);

  void layoutSubviews() override;

 private:
  void refreshLikeButton();

  LumoraImage image_;
  LightboxActionsContext context_;
  std::shared_ptr<CircleIconButton> claimButton_;
  std::shared_ptr<LoadableCircleIconButton> saveButton_;
  std::shared_ptr<CircleIconButton> shareButton_;
  std::shared_ptr<CircleIconButton> ttsButton_;
  std::shared_ptr<ui::Label> durationLabel_;
  std::shared_ptr<CustomVideoButton> videoButton_;
  bool isLiked_ = false;
  bool isSaved_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zorb::imagegen
