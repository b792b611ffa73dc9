// MemoryReferencesSheet: the sheet "Referenced Conversations" of the
// earlier conversations a reply drew on. It loads each reference's summary
// from the server's memory and then each conversation's title and dates,
// one request at a time; a row opens a detail page from which the
// conversation can be opened in the main screen or forgotten (removed from
// the assistant's memory on the server).
//
// Forgetting removes the row at once; when the server refuses, the row
// comes back and the error is shown. A load that fails says so instead of
// claiming there are no references.
//
// Main loop. The sheet needs ReplyServices in the environment; its load
// ends by any path exactly once.
//
//   Node sheet = MemoryReferencesSheet(references, conversationID, responseID);
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/models/conversation_metadata.h"
#include "app/models/memory_reference_raw.h"
#include "platform/foundation/date.h"
#include "platform/ui/declarative/node.h"
#include "platform/ui/declarative/state.h"

namespace zorb::conversation::reply {

struct ReplyServices;

// A referenced conversation with its metadata once loaded. Identified by
// the conversation id; equal when the ids and the metadata are equal.
struct MemoryReference {
  models::MemoryReferenceRaw memoryReference;
  std::optional<models::ConversationMetadata> conversation;

  const std::string& id() const { return memoryReference.conversationID; }
  friend bool operator==(const MemoryReference& a, const MemoryReference& b) {
    return a.id() == b.id() && a.conversation == b.conversation;
  }
};

// What the sheet shows, and its load, open and forget.
class MemoryReferencesModel : public ui::ObservableObject, public std::enable_shared_from_this<MemoryReferencesModel> {
 public:
  MemoryReferencesModel(std::shared_ptr<ReplyServices> services, std::vector<MemoryReference> input,
                        std::optional<std::string> currentConversationID, std::optional<std::string> currentResponseID);

  const std::vector<MemoryReference>& memoryReferences() const { return references_; }
  bool loaded() const { return loaded_; }
  // Why loading stopped early, when it did.
  const std::optional<std::string>& loadError() const { return loadError_; }

  // Loads summaries and metadata (started once; later calls do nothing).
  void loadReferences();
  // Closes the sheet (through `dismiss`) and opens the conversation.
  void openReferencedConversation(const MemoryReference& reference, const std::function<void()>& dismiss);
  // Removes every row of that conversation, records the event and asks the
  // server to forget it; a refusal puts the rows back and calls `failed`
  // with the error's description.
  void forgetReference(const MemoryReference& reference, std::function<void(const std::string&)> failed);

  static constexpr const char* kLoadFailedText = "Couldn't load referenced conversations";

 private:
  void finish(std::optional<std::string> error);
  std::shared_ptr<ReplyServices> services_;
  std::vector<MemoryReference> input_;
  std::optional<std::string> currentConversationID_;
  std::optional<std::string> currentResponseID_;
  std::vector<MemoryReference> references_;
  bool started_ = false;
  bool loaded_ = false;
  std::optional<std::string> loadError_;
};

// `dismiss` closes the sheet.
ui::Node MemoryReferencesSheet(std::vector<MemoryReference> input, std::optional<std::string> currentConversationID,
                               std::optional<std::string> currentResponseID, std::function<void()> dismiss = {});

// One row: the conversation's title and date (once loaded), a chevron and
// a preview of the summary, faded when it is long.
// `now` places the date ("4:05 PM", "Yesterday", a weekday or a date).
ui::Node MemoryReferenceRowView(const MemoryReference& reference, foundation::Date now);
// The page of one reference: the button that opens the conversation (once
// its metadata is loaded), the summary, and "Forget" with a confirmation.
ui::Node MemoryReferenceDetailView(const MemoryReference& reference, std::function<void()> openConversation,
                                   std::function<void()> forgotPressed, std::function<void()> dismiss);

// The summary preview's box: the summary up to 200 points high; one lower
// than `maxHeight` (or not yet measured) shows sharp, a taller one fades
// out over the bottom third of the box.
struct SummaryPreviewFrame {
  double visibleHeight = 0;
  double fadeHeight = 0;
};
SummaryPreviewFrame summaryPreviewFrame(std::optional<double> measuredHeight, double maxHeight);

}  // namespace zorb::conversation::reply
