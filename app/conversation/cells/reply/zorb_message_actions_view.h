// ZorbMessageActionsView: the row of icon buttons under a reply: copy,
// download of generated images, thumbs up and down, read aloud,
// regenerate, share link, a more-actions menu ("Copy Plaintext", "Copy
// Conversation ID", "Report Issue", "Post to Vane", "Referenced Chats"),
// and at the right edge the version switcher or the response model with
// the time to the first token. Which buttons show follows the reply's state
// and the conversation (shared, voice, last message, moderated). Every tap
// is recorded; every action goes to the screen's chat view model, the
// read-aloud manager or the platform (pasteboard, haptics).
//
// Main loop only. The owning cell makes a new bar on every configuration;
// the bar holds the cell weakly, and every stored or delayed closure holds
// the bar weakly.
//
//   auto bar = ZorbMessageActionsView::make({.message = reply, .siblings = 2, .isLastMessage = true}, cell, services);
//   cell->addSubview(bar);
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/conversation/cells/reply/reply_text_to_speech_manager.h"
#include "app/conversation/cells/reply/zorb_message_actions_button.h"
#include "app/conversation/cells/zorb_message_subview_delegate.h"
#include "app/conversation/cells/reply/picture_saver.h"
#include "app/conversation/cells/reply/ttft_table.h"
#include "app/models/message.h"
#include "app/ui/kit/sibling_switcher_action_view.h"
#include "app/ui/kit/zb_button.h"
#include "platform/image/image_request.h"
#include "platform/runtime/cancellable.h"
#include "platform/ui/views/activity_indicator_view.h"
#include "platform/ui/views/context_menu.h"
#include "platform/ui/views/view.h"

namespace zorb::chat {
class ChatViewModel;
}
namespace zorb::image {
class ImageLoader;
}
namespace zorb::photos {
class PhotoLibrary;
}
namespace zorb::conversation {

class ZorbMessageActionsView : public ui::View {
 public:
  enum class Feedback { up, down };

  // What the cell knows of the reply and the conversation.
  struct Configuration {
    models::Message message;
    // Versions of the reply, this one included.
    int siblings = 1;
    int currentIndex = 0;
    bool isShare = false;
    bool isLastMessage = false;
    // The reply failed because its content was moderated.
    bool isModerated = false;
    bool isVoice = false;
  };
  // The app-wide parts the bar uses.
  struct Services {
    // Feature-flag gates; all off when unset.
    std::function<bool(const std::string&)> checkGate;
    // The app's time-to-first-token table; none: times are shown but not
    // kept.
    std::shared_ptr<TTFTTable> ttftStore;
    // The chat screen's read-aloud manager, the toolbar's; none: the speech
    // button reads nothing.
    std::shared_ptr<TextToSpeechManager> textToSpeech;
    // Whether an app answers a URL scheme ("quillet://"); none when unset.
    std::function<bool(const std::string&)> canOpenURL;
    // Saving generated images: the app's image loader, the request for an
    // image URL (with the user's credentials; none skips the image), the
    // photo library (its add-only access is checked first) and the saver
    // that stores each picture in it.
    std::shared_ptr<image::ImageLoader> imageLoader;
    std::function<std::optional<image::ImageRequest>(const std::string& url)> imageRequest;
    std::shared_ptr<photos::PhotoLibrary> photoLibrary;
    std::shared_ptr<PictureSaver> pictureSaver;
    ui::SystemVersion system = ui::SystemVersion::current();
  };

  static std::shared_ptr<ZorbMessageActionsView> make(Configuration configuration,
                                                      std::weak_ptr<ZorbMessageSubviewDelegate> delegate,
                                                      Services services);
  std::string className() const override { return "ZorbMessageActionsView"; }

  const models::Message& message() const { return message_; }
  int siblings() const { return siblings_; }
  std::optional<Feedback> sentFeedback() const { return sentFeedback_; }
  bool isLastMessage = false;
  bool isVoice = false;
  bool isModerated() const { return isModerated_; }
  bool isShare() const { return isShare_; }

  static constexpr ui::Size kButtonSize{34, 40};
  static constexpr double kSpacing = 0;

  const std::shared_ptr<ZorbMessageActionsButton> copyButton;
  const std::shared_ptr<ZorbMessageActionsButton> downloadButton;
  const std::shared_ptr<ui::ActivityIndicatorView> downloadProgressView;
  const std::shared_ptr<ZorbMessageActionsButton> shareLinkButton;
  const std::shared_ptr<ui::ActivityIndicatorView> shareLinkProgressView;
  const std::shared_ptr<ZorbMessageActionsButton> thumbsUpButton;
  const std::shared_ptr<ZorbMessageActionsButton> thumbsDownButton;
  const std::shared_ptr<ZorbMessageActionsButton> speechButton;
  const std::shared_ptr<ZorbMessageActionsButton> retryButton;
  const std::shared_ptr<ZorbMessageActionsButton> moreActionsMenu;
  const std::shared_ptr<appui::SiblingSwitcherActionView> siblingsSwitcher;
  // The model and time-to-first-token label; made on first use.
  appui::ZBButton& ttftButton();
  bool hasTTFTButton() const { return ttftButton_ != nullptr; }

  // ---- Rules ----
  // No generated images and some text after trimming.
  bool hasCopyableText() const;
  // Not shared, complete or moderated, a chat view model whose user has a
  // Vane user name, and the Quillet app there to open.
  bool canPostToVane() const;
  bool showsFeedback() const;
  bool showsSpeech() const;
  // Adds the visible parts; after a change of `isVoice` or `isLastMessage`
  // the cell removes every subview and calls it again.
  void updateSubviews();
  // "Auto • ", "Fast • ", ... for the reply's model when the gate is on;
  // empty otherwise.
  std::string responseModelPrefix() const;

  // ---- Taps ----
  void copyTapped();
  void thumbsUpTapped();
  void thumbsDownTapped();
  void speechTapped();
  void retryTapped();
  void reportIssueTapped();
  void referencedChatsTapped();
  void copyPlainText();
  void copyConversationID();
  void siblingTapped(bool forward);

  // ---- Sharing (zorb_message_actions_sharing.cpp) ----
  // Fetches the conversation's share link up to this reply and offers it in
  // the share sheet; the button shows a spinner meanwhile, then a checkmark
  // for 2 s on success or its own image again after 0.3 s on failure. A tap
  // while one runs is ignored.
  void shareTapped();
  // Fetches the share link and opens the Quillet post composer with it.
  void postToVane();
  // The composer URL for a share link: the link percent-encoded with the
  // unreserved characters only, so "&", "=", "?", "+" and "#" stay inside
  // the message.
  static std::string vaneComposerURL(const std::string& shareURL);
  bool isSharingLink() const { return isSharingLink_; }
  // Saves the reply's generated images to the photo library (after asking
  // for add-only access when the user has not answered; nothing when it was
  // refused). The checkmark shows only when at least one image was saved;
  // otherwise, and when some images have no URL yet, the button comes back
  // as it was.
  void downloadTapped();
  bool isDownloadingImages() const { return isDownloadingImages_; }
  // Some images had no URL at the last download.
  bool waitsForImageURLs() const { return waitsForImageURLs_; }

  // The largest height among the subviews; the proposed width.
  ui::Size sizeThatFits(ui::Size size) const override;
  void layoutSubviews() override;
  bool pointInside(ui::Point p) const override;

  ZorbMessageActionsView(Configuration configuration, std::weak_ptr<ZorbMessageSubviewDelegate> delegate,
                         Services services);

 private:
  std::shared_ptr<chat::ChatViewModel> chatViewModel() const;
  bool gate(const std::string& name) const;
  bool isComplete() const;
  bool rowHasContent() const;
  bool showsRetry() const;
  bool showsShare() const;
  bool showsMoreActions() const;
  bool showsDownload() const;
  // Adds the time label when there is one to show.
  void addTTFTLabel();
  std::shared_ptr<ui::Menu> buildMenu();
  void logEvent(const std::string& name) const;
  // Shows `image` on `button` (the 0.15 s cross-fade is the platform's).
  void showImage(appui::ZBButton& button, const std::string& image);
  void relayout(const std::shared_ptr<ZorbMessageActionsButton>& hidden, double alpha);
  // Spinner over `button`, which dims to half.
  void startBusy(appui::ZBButton& button, ui::ActivityIndicatorView& spinner);
  // The button back at full opacity, the spinner faded and stopped.
  void endBusy(appui::ZBButton& button, ui::ActivityIndicatorView& spinner);
  void finishShare(bool success);
  void downloadImages();
  void finishDownload(int saved);

  models::Message message_;
  int siblings_;
  bool isModerated_;
  bool isShare_;
  std::weak_ptr<ZorbMessageSubviewDelegate> delegate_;
  Services services_;
  std::string copyUUID_;
  std::optional<Feedback> sentFeedback_;
  bool isSharingLink_ = false;
  bool isDownloadingImages_ = false;
  bool waitsForImageURLs_ = false;
  runtime::CancellableSet imageLoads_;
  std::shared_ptr<appui::ZBButton> ttftButton_;
};

}  // namespace zorb::conversation
