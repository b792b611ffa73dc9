// LightboxActions: what a lightbox does for its actions bar and speech
// editor: like (with the unfavourite sheet when the library presents it),
// save to the photo library, share, the speech editor, a new video or the
// custom video prompt; and the like state as the saved posts and other
// screens change it.
//
// Owned by its `LumoraLightboxViewController`, which it refers to; main
// loop only. The bar and the editor hold it weakly, through the lightbox.
//
//   lightbox->actions().actionsViewDidTapShare();
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/imagegen/viewer/lightbox_actions_view.h"
#include "app/imagegen/viewer/lightbox_speech_editing_view.h"
#include "app/models/imagegen/lumora_post.h"
#include "platform/runtime/task.h"

namespace zorb::imagegen {

class LumoraLightboxViewController;

class LightboxActions : public LightboxActionsViewDelegate, public LightboxSpeechEditingViewDelegate {
 public:
  explicit LightboxActions(LumoraLightboxViewController& lightbox);

  void actionsViewDidChangeLike(bool liked, bool automatic) override;
  void actionsViewDidTapSave() override;
  void actionsViewDidTapShare() override;
  void actionsViewDidRequestVideo(const std::optional<std::string>& mode) override;
  void actionsViewDidRequestVideoPrompt(bool isSpeech) override;
  void actionsViewDidTapTextToSpeech() override;
  void speechEditingViewDidTapSend() override;
  void speechEditingViewDidBeginEditing() override;
  void speechEditingViewDidEndEditing() override;
  bool isTTSControlShown() const { return isTTSControlShown_; }
  // The unfavourite sheet of an unlike asked for by the library.
  void presentUnfavoriteConfirmation(const LumoraImage& item);

  // Saved posts changed: the like state of the lightbox and its tiles
  // follows whether a post holds their item (applied on the next turn).
  void savedPostsUpdated(const std::vector<LumoraPost>& posts);
  // A like set elsewhere: after 0.5 s the bar shows it (`isLiked` stays).
  void setLightboxLiked(const std::string& key, bool liked);
  void updateLikedState(bool liked);
  void favoriteItem(const LumoraImage& item);
  bool isImageSaved(const LumoraImage& item) const;

 private:
  static runtime::Task<void> saveDisplayedVideo(std::shared_ptr<LumoraLightboxViewController> self);

  LumoraLightboxViewController& lightbox_;
  bool isTTSControlShown_ = false;
};

}  // namespace zorb::imagegen
