// ChatViewModelHost: what the chat view model and its pieces (the turn
// pieces, `ChatAnalytics`, the hydration) need of the app around it that
// lives above the conversation subsystem: the app log and analytics, the
// feature-flag gates and parameter stores, the attachment store, the main
// screen's companion state and the server environment.
//
// The app shell implements it over its managers; tests record what happens.
// The default bodies describe an app where that manager does not exist yet.
//
// Threading: called on the main loop, except `log`, `logEvent`, `checkGate`
// and `parameter`, which may be called from any thread.
//
//   class AppChatHost : public chat::ChatViewModelHost { ... };
//   auto viewModel = ChatViewModel::create({.loop = loop, .host = host, ...});
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/models/message_attachment.h"
#include "app/telemetry/analytics_value.h"
#include "app/telemetry/log_level.h"
#include "platform/foundation/json_fwd.h"
#include "platform/runtime/result.h"
#include "platform/runtime/task.h"

namespace zorb::chat {

// An uploaded file of the attachment store, as a send reads it.
struct AttachmentAsset {
  std::optional<std::string> remoteKey;
  // Width and height of an image, when known.
  std::optional<std::pair<double, double>> dimensions;
};

class ChatViewModelHost {
 public:
  virtual ~ChatViewModelHost() = default;

  // One app log line.
  virtual void log(std::string_view line, telemetry::LogLevel level) = 0;
  // One analytics event without value; `properties` is an object, or null
  // for none. Nested lists and objects go out as their JSON text.
  virtual void logEvent(const std::string& name, const foundation::Json& properties,
                        const telemetry::Trackers& trackers) = 0;
  // A line on standard error, outside the app log.
  virtual void print(std::string_view line);

  // Feature-flag gate; false before the flags have loaded.
  virtual bool checkGate(const std::string& name) = 0;
  // The raw value of a parameter, none when the store or key is missing.
  virtual std::optional<foundation::Json> parameter(const std::string& store, const std::string& key) = 0;

  // Timing events of the analytics layer: the input time since the last
  // send, and the start of the first- and last-token timers.
  virtual void logInputTime(std::optional<bool> /*showingTypeaheads*/) {}
  virtual void turnSent() {}

  // The assets server of the current environment ("https://assets.example").
  virtual std::string assetsServer() { return {}; }

  // The main screen: whether its conversation store has a companion selected,
  // and the id of that companion character when it is loaded.
  virtual bool mainStoreHasSelectedCompanion() { return false; }
  virtual std::optional<std::string> selectedCompanionCharacterID() { return std::nullopt; }
  // The personality text that goes with a chat request.
  virtual std::string customPersonalityForRequest() { return {}; }

  // The attachment store. `fileAttachmentIDs` waits for uploads still
  // running and fails when one failed; none when there is no store.
  virtual runtime::Task<Result<std::vector<std::string>>> fileAttachmentIDs(
      std::vector<models::MessageAttachment> attachments);
  virtual std::optional<AttachmentAsset> assetWithRemoteID(const std::string& /*fileID*/) { return std::nullopt; }
  virtual void addAttachments(const std::vector<models::MessageAttachment>& /*attachments*/) {}
  virtual void cancelLocalLoadingTasks() {}

  // Asks for a share address of the conversation up to the response and
  // keeps it for the copy made after sign-in.
  virtual void saveAnonConversationShareURL(const std::string& /*conversationID*/,
                                            const std::string& /*responseID*/) {}
};

// Typed reads of a parameter: the value, or `fallback` when it is missing
// or of another type.
std::int64_t parameterInt(ChatViewModelHost& host, const std::string& store, const std::string& key,
                          std::int64_t fallback);
std::string parameterString(ChatViewModelHost& host, const std::string& store, const std::string& key,
                            const std::string& fallback);
bool parameterBool(ChatViewModelHost& host, const std::string& store, const std::string& key, bool fallback);

}  // namespace zorb::chat
