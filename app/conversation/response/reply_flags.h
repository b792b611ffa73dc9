// ReplyFlags: what a reply's state, last error, content and versions say
// about how the reply view shows it: which main block (e-mail prompt,
// rate-limit view, a retry prompt, images or the content), whether the
// action bar shows, and which short error texts go under the reply.
//
// Pure; any thread.
//
//   ReplyFlags flags = ReplyFlags::compute(inputs);
//   for (const ErrorText& t : flags.errorTexts(error)) show(t.text);
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/models/conversation.h"
#include "app/models/message.h"
#include "platform/runtime/result.h"

namespace zorb::conversation::reply {

// The display message of a reply's error, and the readable description.
std::string replyErrorDisplayMessage(const Error& error);
std::string replyErrorReadableDescription(const Error& error);

struct ReplyFlagInputs {
  const Error* messageError = nullptr;
  std::optional<models::Message::State> messageState;
  bool showExplicitRetryButton = false;
  bool hasDisplayedText = false;
  bool hasThinkingMessage = false;
  bool hasPlumbexItems = false;
  // Of the current message.
  bool finishedDueToSwitchToVoice = false;
  const std::vector<models::GeneratedImage>* generatedImages = nullptr;
  const models::Conversation* conversation = nullptr;
  std::string messageID;
};

struct ErrorText {
  std::string text;
  // Shown verbatim, or looked up for translation.
  bool localized = false;
};

struct ReplyFlags {
  bool isRateLimited = false;
  bool isUnconfirmedEmail = false;
  bool isOffline = false;
  bool isFileTooLarge = false;
  bool isContentModerated = false;
  bool isTimeout = false;
  bool isUploadFailure = false;
  bool isImageGenerationCutByVoice = false;
  bool hasSiblings = false;
  bool showsBigRetryButton = false;
  bool showsActions = false;
  bool hasNoContent = false;
  bool isLastMessage = false;

  static ReplyFlags compute(const ReplyFlagInputs& in);

  // The texts under the reply, in order: offline, the generic readable
  // description, upload failure, moderation, timeout.
  std::vector<ErrorText> errorTexts(const Error* messageError) const;
};

// Whether the reply's parent has more than one child in the tree.
bool replyHasSiblings(const models::Conversation& conversation, const std::string& messageID);
// Whether the reply is the last message of the conversation's trail.
bool replyIsLastMessage(const models::Conversation& conversation, const std::string& messageID);

inline constexpr const char* kOfflineText = "The Internet connection appears to be offline.";
inline constexpr const char* kUploadFailureText = "Failed to upload file";
inline constexpr const char* kContentModeratedText = "Content moderated. Try a different idea.";
inline constexpr const char* kTimeoutText = "Request timed out. Please try again.";
inline constexpr const char* kVoiceModeImageNotice = "Image generation is not currently available in Voice Mode";

}  // namespace zorb::conversation::reply
