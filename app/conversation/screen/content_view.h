// ContentView: the root of the main screen's chat page. It shows the chat
// screen (or the gallery of images generated in chat), blurs and fades it
// as the sidebar is dragged out, lays the empty-conversation header over
// it while the UIKit chat gate is on, and owns the screen-wide
// presentations that other parts of the app request by publishing on
// subjects: the in-app web page, a conversation shared by link, a reply's
// sources, the image lightbox, the customise screen, what's new, the
// scheduled tasks, the sidebar as a sheet, the push-permission prompt, two
// voice-mode alerts and the image page's intro. It also turns content the
// share extension handed over into a fresh composition in a new
// conversation (files only from the extension's own folder).
//
// `ContentRoot` keeps the state and the steps (one optional item or flag
// per presentation; setting it presents, any dismissal clears it);
// `ContentView` draws it. The screens above this folder come through
// ContentPresentations, every one of them required.
//
// Main loop only. Every required part is checked at construction: a
// missing one stops the program with a clear message.
//
//   auto root = ContentRoot::create(parts);
//   Node page = ContentView(root);
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/chat/hub/sheet_items.h"
#include "app/conversation/screen/lumora_intro.h"
#include "app/conversation/screen/shared_conversation.h"
#include "app/conversation/screen/wordmark_view.h"
#include "app/conversation/main_screen_state.h"
#include "app/conversation/whats_new_presentation.h"
#include "app/models/message_attachment.h"
#include "app/models/share_content_representation.h"
#include "app/ui/zorb_dynamic_type_size_modifier.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/publisher.h"
#include "platform/ui/declarative/node.h"
#include "platform/ui/declarative/state.h"
#include "platform/ui/views/view_controller.h"

namespace zorb::chat {
class ChatViewModel;
}
namespace zorb::foundation {
class UserDefaults;
}
namespace zorb::session {
class ZorbModel;
}

namespace zorb::conversation::screen {

inline constexpr const char* kUIKitChatGate = "uikit_chat_enabled";

// Where the ids of the dismissed what's-new announcements are kept, so that
// a dismissed announcement is not chosen again; read and written on the
// main loop.
class WhatsNewDismissals {
 public:
  virtual ~WhatsNewDismissals() = default;
  virtual std::vector<std::string> dismissedWhatsNewIDs() const = 0;
  virtual void setDismissedWhatsNewIDs(const std::vector<std::string>& ids) = 0;
};

// The screens the root presents whose folders lie above this one, all
// required: the in-app web page of an address, a reply's sources sheet (its
// lists already without repeats), the picture lightbox, the Customize Zorb
// sheet, an announcement's what's-new sheet, the scheduled tasks, the
// sidebar in a sheet, the push-permission prompt (the centred overlay), the
// gallery of images generated in chat and the image page's intro sheet (the
// image tab's view).
struct ContentPresentations {
  std::function<ui::Node(const std::string& url)> webPage;
  std::function<ui::Node(const chat::SourcesIDWrapper&)> sources;
  std::function<ui::Node(const chat::ImageLightBoxIDWrapper&)> lightbox;
  std::function<ui::Node()> customize;
  std::function<ui::Node(const WhatsNewPresentation&)> whatsNew;
  std::function<ui::Node()> tasks;
  std::function<ui::Node()> sidebar;
  std::function<ui::Node()> pushPermission;
  std::function<ui::Node()> imageGallery;
  ImageTabIntroSheetFactory imageTabIntroSheet;
};

// The first presentation left unset, by name; none when all are set.
const char* missingPresentation(const ContentPresentations& presentations);

struct ContentViewParts {
  runtime::MainLoop& loop;
  std::shared_ptr<MainScreenState> mainViewModel;
  std::shared_ptr<chat::ChatViewModel> chatViewModel;
  // The session model: the pending account link, the push-permission
  // request and the signed-in state.
  std::shared_ptr<session::ZorbModel> session;
  // The chat screen (made once); required.
  std::function<ui::Node()> chatScreen;
  ContentPresentations presentations;
  // The empty-conversation header's inputs beyond the chat view model's.
  std::function<void(WordmarkModel&)> completeHeader;
  // Required: the shared conversation screen's dependencies, less the main
  // screen's chat view model (filled in here), and its transcript over its
  // own chat view model.
  std::function<SharedConversationModel::Dependencies()> sharedConversation;
  std::function<std::shared_ptr<ui::ViewController>(const std::shared_ptr<chat::ChatViewModel>&)> makeTranscript;
  // The share extension's hand-off: its folder, the scene's activity (the
  // hand-off waits for it; none: at once) and the attachment store's
  // `addAttachments` (none: nothing is attached). Refused files are
  // reported through `alert`.
  std::filesystem::path shareTransferFolder;
  std::optional<runtime::Publisher<bool>> sceneIsActive;
  std::function<void(const std::vector<models::MessageAttachment>&)> addAttachments;
  std::function<void(const std::string& title, const std::string& message)> alert;
  // The user's stored settings (the intro's flag, the app's openings);
  // none: in memory only.
  std::shared_ptr<foundation::UserDefaults> settings;
  // The dismissed what's-new ids; none: in memory only.
  std::shared_ptr<WhatsNewDismissals> whatsNewDismissals;
  // The intro's remote parameter and the push prompt's alert; none: the
  // default and no alert.
  std::function<std::optional<int>()> lumoraOpeningsParameter;
  std::function<bool()> isPushAlertPresented;
  std::function<bool(const std::string&)> checkGate;
  // The user's text-size override, applied to the chat screen or the
  // gallery; empty: the system's text size.
  appui::TextSizeOverride textSize;
};

class ContentRoot : public ui::ObservableObject, public std::enable_shared_from_this<ContentRoot> {
 public:
  static std::shared_ptr<ContentRoot> create(ContentViewParts parts);
  ~ContentRoot() override;

  // The subscriptions of the view on screen, and the call it makes each
  // time it comes on screen.
  void start();
  void stop();
  void appeared();

  // ---- State (one per presentation) ----
  double sidebarShownPercent = 0;
  std::optional<chat::ShareLinkIDWrapper> shareLinkIDWrapper;
  std::optional<chat::WebURLIDWrapper> webViewURL;
  bool isShowingCustomizeZorb = false;
  std::optional<chat::SourcesIDWrapper> sourcesIDWrapper;
  std::optional<chat::ImageLightBoxIDWrapper> imageLightBoxIDWrapper;
  std::optional<WhatsNewPresentation> whatsNewContent;
  std::optional<std::string> whatsNewSheetID;
  bool isImageGallery = false;
  bool showSidebarInSheet = false;
  bool showNotificationsRequest = false;
  bool showVoiceModeEndedAlert = false;
  bool showVoiceModeMaxLimitAlert = false;
  bool isTasksManagerPresented = false;
  bool showImageTabAvailableToAltavo = false;

  // ---- Steps (the subscriptions call them; public for tests) ----
  void openWebPage(const std::string& url);
  void whatsNewPublished(const WhatsNewPresentation& sheet);
  void whatsNewDismissed();
  // Waits for the scene to be active, then applies the hand-off.
  void handOff(std::vector<models::ShareContentRepresentation> items);
  // The push-permission prompt shows (and not over the tasks or the intro).
  bool pushPermissionShown() const {
    return showNotificationsRequest && !isTasksManagerPresented && !showImageTabAvailableToAltavo;
  }
  // "Ok" of the inactivity alert.
  void voiceModeEndedConfirmed();
  // Dismissals of the sheets bound to flags or items.
  void dismissAll();

  const ContentViewParts& parts() const { return parts_; }
  LumoraIntro* lumoraIntro() const { return lumoraIntro_.get(); }
  // The shared conversation screen's model for the item shown, made once
  // per item.
  std::shared_ptr<SharedConversationModel> sharedConversationModel();
  // Called by the sheet bindings.
  void changed() { objectWillChange(); }

 private:
  explicit ContentRoot(ContentViewParts parts);
  void applyHandOff(const std::vector<models::ShareContentRepresentation>& items);
  std::vector<std::string> dismissedWhatsNewIDs() const;

  ContentViewParts parts_;
  std::unique_ptr<LumoraIntro> lumoraIntro_;
  std::shared_ptr<SharedConversationModel> shared_;
  std::vector<std::string> dismissedInMemory_;
  bool started_ = false;
  runtime::CancellableSet cancellables_;
};

ui::Node ContentView(std::shared_ptr<ContentRoot> root);

}  // namespace zorb::conversation::screen
