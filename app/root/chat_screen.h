// The main screen's chat page as the app program mounts it: the root
// content controller (ContentViewController) around the chat screen
// container, which holds the transcript, the image feed page, the
// companions page, the camera popover, the bottom toolbar (its chat bar
// with the typeahead, preset and read-aloud rows and the composer, which
// sends through the chat view model; the image page's controls; the
// companion bar) and the toolbar's supplementary panel in a window of its
// own. The top bar and its panel are the main view controller's, so the
// container leaves their places empty.
//
// ChatScreenParts holds what every part of the page shares (the chat's
// models, gates, renderer services, logs) and a bag per consumer: the
// transcripts', the toolbar bars', the container's, the presented screens'
// and the page content's.
//
// Main loop only; the returned controller keeps everything it made.
//
//   auto content = makeChatScreenContent({.loop = &loop, .chat = chat, .composer = composer, ...});
//   mainController->addChild(content);
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "app/conversation/main_screen_state.h"
#include "app/conversation/toolbar_sizes.h"
#include "app/root/chat_container_parts.h"
#include "app/root/chat_input_bar_parts.h"
#include "app/root/chat_page_content_parts.h"
#include "app/root/chat_presented_screens.h"
#include "app/root/chat_transcript_parts.h"
#include "app/ui/zorb_dynamic_type_size_modifier.h"
#include "app/telemetry/log_level.h"
#include "platform/featureflags/parameter_store.h"
#include "platform/foundation/json_fwd.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/publisher.h"
#include "platform/ui/views/view_controller.h"

namespace zorb::foundation {
class UserDefaults;
}
namespace zorb::appui {
struct LightboxServices;
}
namespace zorb::chat {
class ChatViewModel;
class UserStateSource;
}  // namespace zorb::chat
namespace zorb::input {
class CompositionManager;
class ToolbarViewModel;
}  // namespace zorb::input

namespace zorb::session {
class ZorbModel;
}
namespace zorb::shell {
class EducationManager;
}
namespace zorb::photos {
class PhotoLibrary;
}
namespace zorb::markdown {
struct MarkdownContentServices;
}

namespace zorb::root {

struct ChatScreenParts {
  runtime::MainLoop* loop = nullptr;
  std::shared_ptr<chat::ChatViewModel> chat;
  // The chat view model's own composer and toolbar model.
  std::shared_ptr<input::CompositionManager> composer;
  std::shared_ptr<input::ToolbarViewModel> toolbar;
  std::shared_ptr<chat::UserStateSource> users;
  std::shared_ptr<session::ZorbModel> session;
  std::shared_ptr<conversation::MainScreenState> main;
  std::shared_ptr<conversation::ToolbarSizes> sizes;
  std::function<bool(const std::string&)> checkGate;
  // The photo library the replies' generated pictures are saved to and the
  // toolbar panel's recent photos come from; none: neither.
  std::shared_ptr<photos::PhotoLibrary> photoLibrary;
  // The app's markdown renderer services, which the transcript's replies
  // and its sheets are drawn with.
  std::shared_ptr<const markdown::MarkdownContentServices> markdown;
  // Required: the flag service's parameter stores, which the replies'
  // thinking and loading views read ("zoooorb", "conversation").
  std::function<featureflags::ParameterStore(const std::string&)> parameterStore;
  // The flag service's dynamic configs (the presets row's and the sources
  // sheet's); none: empty.
  std::function<foundation::Json(const std::string&)> dynamicConfig;
  // The user's text-size override, for the chat page and the toolbar's
  // panel; empty: the system's text size.
  appui::TextSizeOverride textSize;
  // The scene becoming active, which the chat view and the toolbar's panel
  // follow.
  std::optional<runtime::Publisher<std::monostate>> sceneDidBecomeActive;
  // The user's stored settings: how the toolbar panel's recent photos were
  // left, how often the app was opened and whether the image tab's intro
  // was seen. None: in memory.
  std::shared_ptr<foundation::UserDefaults> settings;
  std::function<void(std::string_view, telemetry::LogLevel)> log;
  std::function<void(const std::string&)> event;
  // Required: what a reply's picture lightbox reaches (the composer's
  // picture edit, the share sheet, analytics, the photo-library buttons).
  std::shared_ptr<appui::LightboxServices> lightbox;
  // Required: the education manager over the chat view model, made once
  // with the chat page; the chat view and the toolbar follow its tip.
  std::function<std::shared_ptr<shell::EducationManager>(const std::shared_ptr<chat::ChatViewModel>&)>
      makeEducationManager;

  ChatTranscriptParts transcripts;
  ChatInputBarParts inputBars;
  ChatContainerParts container;
  ChatPresentedScreens presented;
  ChatPageContentParts content;
};

// A missing loop, chat view model, composer, toolbar model, session, main
// view model, voice session, model selection, page, the shared
// conversation's chat view model and alerts, the lightbox's services, the
// education manager, the share hand-off's folder and attachment store or
// any of the presentations stops the program with a clear message.
std::shared_ptr<ui::ViewController> makeChatScreenContent(ChatScreenParts parts);

}  // namespace zorb::root
