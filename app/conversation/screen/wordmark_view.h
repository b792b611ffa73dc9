// WordmarkView: the layer the chat screen lays over its transcript for an
// empty or nearly empty conversation. It draws the logo in the free space
// above the toolbar (or, in a temporary chat, the temporary-chat notice),
// the remote-configured traffic and update banners and the voice-quality
// banner stacked above it, a red "Input too long" notice when the composed
// text passes the composer's limit, the voice-mode screen faded in while
// voice mode is up, and the older model-selector popover over a dimming
// layer when the chat control menu is switched off.
//
// It feeds two values back: the height of a banner that pushes the
// transcript down (`setContentAdditionalTopInset`) and the chat view
// model's "hide the conversation list" flag, raised whenever a composition
// is about to be sent. When voice mode closes it may arm the voice-quality
// banner for later (`voiceQualityDrawDue`, then a coin flip).
//
// What it reads of the screen around it comes in a WordmarkModel: the
// publishers of the chat view model, the composer, the toolbar, the side
// bars, the main screen and the voice session, each optional (absent: the
// state keeps its starting value). `wordmarkModel(chat)` fills what the
// chat view model itself publishes; the screens above add the rest.
//
// Declarative node; built, updated and subscribed on the main loop.
//
//   WordmarkModel model = wordmarkModel(chat);
//   model.isVoicePresented = mainScreen.isVoicePresented;
//   Node header = WordmarkView(model);
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/models/conversation.h"
#include "app/models/model_logger.h"
#include "platform/foundation/date.h"
#include "platform/foundation/json_fwd.h"
#include "platform/foundation/locale_formatting.h"
#include "platform/runtime/executor.h"
#include "platform/runtime/publisher.h"
#include "platform/ui/core/size.h"
#include "platform/ui/declarative/node.h"

namespace zorb::chat {
class ChatViewModel;
}
namespace zorb::conversation::message {
struct MessageServices;
}

namespace zorb::conversation::screen {

// The composer's limit, in user-perceived characters; the limit itself is
// not too long.
inline constexpr std::size_t kWordmarkMaxInputLength = 390000;

inline constexpr const char* kChatControlMenuGate = "ios_enable_chat_control_menu";

struct WordmarkModel {
  // Delays the fade-in by 0.3 s; without a loop the content shows at once.
  runtime::Executor* loop = nullptr;

  // The conversation store: the selected conversation now and as it
  // changes, and the whole list (for the voice-quality rule).
  std::function<std::optional<models::Conversation>()> selectedConversation;
  std::optional<runtime::Publisher<models::Conversation>> selectedConversationChanged;
  std::function<std::vector<models::Conversation>()> conversations;

  std::optional<runtime::Publisher<bool>> isTemporaryChat;
  std::optional<runtime::Publisher<std::optional<ui::Size>>> toolbarContentSize;
  // The composer's own keyboard is up; absent while no keyboard tracking
  // model exists.
  std::optional<runtime::Publisher<bool>> keyboardPresented;
  std::optional<runtime::Publisher<std::monostate>> willSendComposition;
  std::function<void()> forceHideConversationsList;
  std::optional<runtime::Publisher<double>> leftbarShownPercent;
  std::optional<runtime::Publisher<double>> rightbarShownPercent;
  // The composer's text as the user edits it, and the composition's text
  // read at each build (for the length notice).
  std::optional<runtime::Publisher<std::string>> currentText;
  std::function<std::string()> compositionText;

  // The main screen and the voice session.
  std::optional<runtime::Publisher<bool>> isVoicePresented;
  std::optional<runtime::Publisher<bool>> isVoiceConnected;
  std::function<std::optional<std::string>()> previousConversationId;

  // The toolbar's older model selector.
  std::optional<runtime::Publisher<bool>> isModelSelectorPresented;
  std::function<void(bool)> setModelSelectorPresented;
  std::function<std::optional<std::string>()> modelSelectorNamespaceID;
  // The composer's model button of a namespace id in window coordinates,
  // the popover's source; none until the button shows (the popover then
  // stands in the middle).
  std::function<std::optional<ui::Rect>(const std::string& namespaceID)> modelSelectorSourceFrame;

  // The chat screen's event hub: the height a banner pushes the transcript
  // down by, none when that banner went.
  std::function<void(std::optional<double>)> setContentAdditionalTopInset;

  // The user's settings: the stored voice-quality flag.
  std::function<bool()> showVoiceQualityBanner;
  std::function<void()> armVoiceQualityBanner;
  // True while the user is signed in with an account (not signed out, not
  // anonymous); the banner of voice quality is for them only.
  std::optional<runtime::Publisher<bool>> signedInWithAccount;

  // Feature gates (off when unset) and dynamic configs (none when unset).
  std::function<bool(const std::string&)> checkGate;
  std::function<foundation::Json(const std::string&)> dynamicConfig;
  // The app's short version; "0.0.0" when none.
  std::optional<std::string> appVersion;
  std::string storePageAddress;
  // What the voice-quality banner reads from its environment.
  std::shared_ptr<message::MessageServices> messageServices;

  // The voice-mode screen of (messages empty, voice connected), and the
  // older model-selector popover of a namespace id; nothing when unset.
  std::function<ui::Node(bool isMessagesEmpty, bool isVoiceConnected)> voiceContent;
  std::function<ui::Node(const std::string& namespaceID)> modelSelectorPopover;

  // One chance in two; the system's random source when unset.
  std::function<bool()> coinFlip;
  std::function<foundation::Date()> now;
  models::ModelLogger log;
  foundation::FormatLocale locale = foundation::FormatLocale::current();
};

// What the chat view model itself publishes, filled in.
WordmarkModel wordmarkModel(const std::shared_ptr<chat::ChatViewModel>& chat);

ui::Node WordmarkView(WordmarkModel model);

// The older header over the declarative transcript: the same inputs (the
// side bars, the model selector and the voice-quality banner unused), with
// a progress indicator while a server conversation's messages are on their
// way (after a second; at once for a share link), a logo that stays while
// the user types, banners without the extra top padding and its own
// private-chat hint.
ui::Node OldWordmarkView(WordmarkModel model);

// ---- The rules the view draws by ----

// More than kWordmarkMaxInputLength grapheme clusters.
bool wordmarkInputTooLong(std::string_view text);
// "Input too long: 390,001 / 390,000", the numbers grouped for the locale.
std::string inputTooLongNotice(std::size_t characters, const foundation::FormatLocale& locale);

// Whether closing voice mode draws for the voice-quality banner: the
// previous conversation's last ten voice messages span at most 60 s and the
// last one is at most 30 s old.
bool voiceQualityDrawDue(const std::vector<models::Conversation>& conversations,
                         const std::optional<std::string>& previousConversationId, foundation::Date now);

}  // namespace zorb::conversation::screen
