// MainScreenState: what the conversation screen reads of the main screen's
// model and of the app-wide managers it owns: whether the voice-mode
// screen or a companion is up and what the voice session does, whether
// companion avatars are on and the appearance fitting mode, the side pages
// of the pager (how far each is shown, which one, the sheet and paging
// switches, the page curl), the image page (its camera popover, the intro
// signal, the generated-image gallery), the screens the root presents on
// request (customise, what's new, tasks, the voice-mode alerts) and the
// state the reply views read. It is this layer's view of the main screen's
// model (`shell::MainViewModel` in app/shell/main, with its sidebars, voice,
// image, content and tasks managers); the composition root (app/root) keeps
// it in step with that model and its managers.
//
// Main loop only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "app/chat/chat_screen_state.h"
#include "app/conversation/whats_new_presentation.h"
#include "app/markdown/content/main_screen_reading.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/passthrough_subject.h"

namespace zorb::chat {
class ChatViewModel;
}

namespace zorb::conversation {

struct MainScreenState {
  // The app's primary chat view model (the main screen's, made first),
  // whose composer gives up the keyboard when a screen over the chat asks;
  // set by the app once it has made it.
  std::weak_ptr<chat::ChatViewModel> primaryChat;
  runtime::CurrentValueSubject<bool> isVoicePresented{false};
  runtime::CurrentValueSubject<bool> isCharacterPresented{false};
  runtime::CurrentValueSubject<bool> enableAvatars{true};
  // The companion appearance's fitting mode and its full-screen mode.
  runtime::CurrentValueSubject<bool> isFittingModeEnabled{false};
  runtime::CurrentValueSubject<bool> isFullscreenModeEnabled{false};
  // The server id of the conversation voice mode used.
  std::optional<std::string> previousConversationId;
  // Ends voice mode (the flag is passed on); nothing when unset.
  std::function<void(bool)> closeAudioMode;

  // The voice manager's: connected, the camera's object highlighting and
  // the camera; and the end of an appearance-fitting session of the
  // companion shown (its appearance back to the one it had), none without
  // one.
  runtime::CurrentValueSubject<bool> isVoiceConnected{false};
  runtime::CurrentValueSubject<bool> objectHighlightingEnabled{false};
  runtime::CurrentValueSubject<bool> enableCamera{false};
  std::function<void(std::function<void()> done)> stopAppearanceFitting;

  // The sidebars manager's: how far the sidebar, the left and the right
  // pages are shown (the right one 0 on the chat, 1 on the image feed, 2
  // on the companions), which page shows, the sidebar as a sheet, paging
  // switched off, and the page curl.
  runtime::CurrentValueSubject<double> sidebarShownPercent{0};
  runtime::CurrentValueSubject<double> leftbarShownPercent{0};
  runtime::CurrentValueSubject<double> rightbarShownPercent{0};
  runtime::CurrentValueSubject<chat::SidebarLayout> isSidebarShown{chat::SidebarLayout::none};
  runtime::PassthroughSubject<bool> triggerSidebarShownInSheet;
  runtime::CurrentValueSubject<bool> disableHorizontalPaging{false};
  runtime::CurrentValueSubject<double> pageCurlPercent{0};
  runtime::CurrentValueSubject<bool> allowPageAnimation{true};
  runtime::CurrentValueSubject<bool> draggingPassedNewConversationThreshold{false};

  // The image generation manager's: the camera popover is up, the intro of
  // the image page is up (shared app-wide), and the main view model's copy
  // of the gate that offers that intro (none until read).
  runtime::CurrentValueSubject<bool> isPresentingCameraPopover{false};
  std::shared_ptr<runtime::CurrentValueSubject<bool>> isShowingImageTabAvailableToAltavo =
      std::make_shared<runtime::CurrentValueSubject<bool>>(false);
  runtime::CurrentValueSubject<std::optional<bool>> iosShowTryItNowImageTabToAltavo{std::nullopt};

  // The generated-content manager's: the gallery of images generated in
  // chat shows instead of the chat.
  runtime::CurrentValueSubject<bool> showImageGallery{false};

  // Requests for the root's presentations.
  runtime::PassthroughSubject<std::monostate> showCustomizeZorb;
  runtime::PassthroughSubject<WhatsNewPresentation> showWhatsNew;
  runtime::PassthroughSubject<std::monostate> showTasks;
  runtime::PassthroughSubject<std::monostate> showVoiceModeInactivity;
  runtime::PassthroughSubject<std::monostate> showVoiceModeMaxLimit;

  std::shared_ptr<markdown::MainScreenReading> replyViews = std::make_shared<markdown::MainScreenReading>();
};

}  // namespace zorb::conversation
