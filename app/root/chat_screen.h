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
// Main loop only; the returned controller keeps everything it made.
//
//   auto content = makeChatScreenContent({.loop = &loop, .chat = chat, .composer = composer, ...});
//   mainController->addChild(content);
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/conversation/screen/image_tab_intro_content.h"
#include "app/conversation/main_screen_state.h"
#include "app/conversation/toolbar_sizes.h"
#include "app/input/toolbar/presets_view.h"
#include "app/input/toolbar/toolbar_neighbours.h"
#include "app/models/message_attachment.h"
#include "app/models/sidebar_layout.h"
#include "app/models/theme_mode.h"
#include "app/ui/zorb_dynamic_type_size_modifier.h"
#include "app/telemetry/log_level.h"
#include "platform/featureflags/parameter_store.h"
#include "platform/image/image_request.h"
#include "platform/foundation/json_fwd.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/publisher.h"
#include "platform/ui/declarative/node.h"
#include "platform/ui/views/view_controller.h"
#include "platform/ui/views/window.h"

namespace zorb::foundation {
class UserDefaults;
}
namespace zorb::appui {
class AlertPresenter;
struct LightboxServices;
}
namespace zorb::chat {
class AssetsManager;
class ChatViewModel;
struct ModelSelection;
class UserStateSource;
}  // namespace zorb::chat
namespace zorb::input {
class CompositionManager;
class SpeechButtonModel;
class ToolbarViewModel;
}  // namespace zorb::input

namespace zorb::session {
class ZorbModel;
}
namespace zorb::shell {
class EducationManager;
}
namespace zorb::shell::settings {
struct CustomizeZorbServices;
}
namespace zorb::conversation {
class ConversationViewController;
struct KeyboardChanges;
class PictureSaver;
class TTFTTable;
}
namespace zorb::image {
class ImageLoader;
}
namespace zorb::photos {
class PhotoLibrary;
}
namespace zorb::markdown {
struct MarkdownContentServices;
}

namespace zorb::conversation::screen {
class WhatsNewDismissals;
}

namespace zorb::root {

class AppVoiceMode;

struct ChatScreenParts {
  runtime::MainLoop* loop = nullptr;
  std::shared_ptr<chat::ChatViewModel> chat;
  // The chat view model's own composer and toolbar model.
  std::shared_ptr<input::CompositionManager> composer;
  std::shared_ptr<input::ToolbarViewModel> toolbar;
  std::shared_ptr<chat::UserStateSource> users;
  std::shared_ptr<session::ZorbModel> session;
  std::shared_ptr<conversation::MainScreenState> main;
  // The app's attachment store, which the transcripts' user messages show
  // their pictures from.
  std::shared_ptr<chat::AssetsManager> assets;
  // The name of the visible companion of an id, for the companion bar's
  // "Chat with NAME"; none, or no such companion: "Ask Anything".
  std::function<std::optional<std::string>(const std::string& companionID)> companionName;
  // What of the main screen the toolbar follows besides `main`'s voice mode
  // and pager position: the page shown, the companions grid, the companion
  // call, a character loading, full-screen mode. The companion bar shows on
  // the companions page only while neither the grid nor a loading
  // character covers it; none of them set: the chat page's bar only.
  input::ToolbarNeighbours mainScreen;
  std::shared_ptr<conversation::ToolbarSizes> sizes;
  std::function<bool(const std::string&)> checkGate;
  // The replies' action bars: where they keep the times to the first token
  // (none: shown, not kept) and the photo library and saver their
  // generated pictures go to (none: not saved).
  std::shared_ptr<conversation::TTFTTable> ttft;
  std::shared_ptr<photos::PhotoLibrary> photoLibrary;
  std::shared_ptr<conversation::PictureSaver> pictureSaver;
  // And the image pipeline they load those pictures through, read when a
  // transcript is made (none: not saved), with the signed-in user's
  // request for a picture's address (none: the picture is skipped).
  std::function<std::shared_ptr<image::ImageLoader>()> images;
  std::function<std::optional<image::ImageRequest>(const std::string& url)> imageRequest;
  // The favicon service of the replies' source chips (empty: blank icons).
  std::string faviconOrigin;
  // The window's keyboard tracker, read when a transcript is made; none:
  // the transcripts do not follow the keyboard.
  std::function<std::shared_ptr<conversation::KeyboardChanges>()> keyboard;
  // The app's markdown renderer services, which the transcript's replies
  // and its sheets are drawn with.
  std::shared_ptr<const markdown::MarkdownContentServices> markdown;
  // Required: the what's-new sheet of an announcement the main screen
  // chose, and the scheduled tasks screen, presented in a sheet when asked
  // for.
  std::function<ui::Node(const conversation::WhatsNewPresentation&)> whatsNew;
  std::function<ui::Node()> tasksScreen;
  // Where dismissed announcements are kept; none: in memory only.
  std::shared_ptr<conversation::screen::WhatsNewDismissals> whatsNewDismissals;
  // The flag service's dynamic configs (the presets row's); none: empty.
  std::function<foundation::Json(const std::string&)> dynamicConfig;
  // The presets row's reach into the main screen: the image page shown
  // as the top bar's segment shows it, a call with a companion started as
  // the companions page starts one, and the user's settings the row's
  // companion tile follows. None: that preset does nothing, no companion tile.
  std::function<void()> showImagePage;
  std::function<void(const std::string& companionID)> startCompanionCall;
  std::function<input::PresetCompanionSettings()> presetCompanionSettings;
  // Required: the flag service's parameter stores, which the replies'
  // thinking and loading views read ("zoooorb", "conversation").
  std::function<featureflags::ParameterStore(const std::string&)> parameterStore;
  // The page of the main screen covering the chat (Return sends only on
  // the chat page); none: the chat page.
  std::function<models::SidebarLayout()> sidebarLayout;
  // The voice session whose bars the toolbar draws (required).
  std::shared_ptr<AppVoiceMode> voice;
  // The model picker's stored choice and lists (required), and voice
  // mode's close, which a choice runs first.
  std::shared_ptr<chat::ModelSelection> modelSelection;
  std::function<void(bool companion)> closeAudioMode;
  // The pages beside the chat (required): the image feed, the companions
  // page and the image page's camera popover, each made once with the chat
  // screen; and the image page's controls in the toolbar.
  std::function<std::shared_ptr<ui::ViewController>()> makeFeed;
  // The companions page over the companion conversation's transcript,
  // which the chat screen makes.
  std::function<std::shared_ptr<ui::ViewController>(std::function<std::shared_ptr<ui::ViewController>()> makeConversation)>
      makeCompanions;
  std::function<std::shared_ptr<ui::ViewController>()> makeCameraPopover;
  std::function<ui::Node(const std::shared_ptr<input::ToolbarViewModel>&)> makeImageControls;
  // Called with each transcript made (the top bar's height goes to it).
  std::function<void(const std::shared_ptr<conversation::ConversationViewController>&)> transcriptMade;
  // Every change of the user's settings, for the transcript's presence;
  // none: not followed.
  std::function<runtime::Cancellable(std::function<void()> changed)> observeSettings;
  // Where the toolbar's panel window goes; none: the panel is not made.
  std::function<void(std::shared_ptr<ui::Window>, double level)> addWindow;
  // The feature-flag client's updates. The typeahead gates are read when
  // the toolbar comes on screen and again at each; none: only then.
  std::optional<runtime::Publisher<std::monostate>> featureFlagsUpdated;
  // The user's text-size override, for the chat page and the toolbar's
  // panel; empty: the system's text size.
  appui::TextSizeOverride textSize;
  // Required: the user's theme and its changes, which the toolbar's and
  // the top bar's own windows follow as the main window does.
  std::function<models::ThemeMode()> themeMode;
  std::optional<runtime::Publisher<models::ThemeMode>> updateThemeMode;
  // The user's "enableImproveModel" setting, for the typeahead row's
  // analytics; none: off.
  std::function<bool()> enableImproveModel;
  std::optional<runtime::Publisher<std::monostate>> sceneDidBecomeActive;
  std::optional<runtime::Publisher<std::monostate>> sceneWillResignActive;
  // Whether the scene is active now; none: the panels wait for the signals.
  std::function<bool()> sceneIsActive;
  // The scene's activity, now and at each change; none: the share
  // hand-off is applied at once.
  std::optional<runtime::Publisher<bool>> sceneActive;
  std::function<void(std::string_view, telemetry::LogLevel)> log;
  std::function<void(const std::string&)> event;
  // The composer's microphone button; none: no dictation.
  std::shared_ptr<input::SpeechButtonModel> mic;
  // Required: the shared conversation screen's own chat view model, the
  // web address its share links go under ("https://" and the web host) and
  // its alerts and share sheet.
  std::function<std::shared_ptr<chat::ChatViewModel>()> makePrivateChat;
  std::string webBase;
  std::shared_ptr<const appui::AlertPresenter> alerts;
  // Required: what a reply's picture lightbox reaches (the composer's
  // picture edit, the share sheet, analytics, the photo-library buttons).
  std::shared_ptr<appui::LightboxServices> lightbox;
  // Required: the education manager over the chat view model, made once
  // with the chat page; the chat view and the toolbar follow its tip.
  std::function<std::shared_ptr<shell::EducationManager>(const std::shared_ptr<chat::ChatViewModel>&)>
      makeEducationManager;
  // Required: the folder the share hand-off's files are kept in (the app
  // copies them there out of the app group's transfer folder) and the
  // attachment store's `addAttachments`, which takes the shared files and
  // pictures as the composer's attachments.
  std::filesystem::path sharedFilesFolder;
  std::function<void(const std::vector<models::MessageAttachment>&)> addAttachments;
  // Required: what the page presents when asked: the Customize Zorb
  // sheet's services (as the settings make them), the main screen's
  // sidebar in a sheet, the push-permission prompt over the session's
  // sign-in context, the gallery of the images generated in chat and the
  // image tab's intro sheet. The web page, a reply's sources and the
  // lightbox are made here.
  std::shared_ptr<const shell::settings::CustomizeZorbServices> customizeZorb;
  std::function<ui::Node()> sidebarSheet;
  std::function<ui::Node()> pushPermission;
  std::function<ui::Node()> imageGallery;
  std::function<ui::Node(conversation::screen::ImageTabIntroContent)> imageTabIntroSheet;
  // What the image tab's intro is offered after: the user's stored settings
  // (how often the app was opened, whether the intro was seen), the remote
  // number of openings (none: the default) and whether the push prompt has
  // its alert up. None: in memory, the default and never.
  std::shared_ptr<foundation::UserDefaults> settings;
  std::function<std::optional<int>()> lumoraOpeningsParameter;
  std::function<bool()> isPushAlertPresented;
};

// A missing loop, chat view model, composer, toolbar model, session, main
// view model, voice session, model selection, page, the shared
// conversation's chat view model and alerts, the lightbox's services, the
// education manager, the share hand-off's folder and attachment store or
// any of the presentations stops the program with a clear message.
std::shared_ptr<ui::ViewController> makeChatScreenContent(ChatScreenParts parts);

}  // namespace zorb::root
