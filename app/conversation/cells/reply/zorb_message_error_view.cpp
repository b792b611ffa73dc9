/*
 * Turns the state of a reply into the error row shown with it, or into no view at all. `choose`
 * maps the error's text and type, and the number of versions, to a `Row`; `make` then builds the
 * view for that row and attaches a retry or edit action where there is one. `make` relies on
 * `choose` for which rows come with an error.
 */
#include "app/conversation/cells/reply/zorb_message_error_view.h"

#include "app/chat/assets_manager_error.h"
#include "app/chat/chat_view_model.h"
#include "app/conversation/cells/reply/message_error_texts.h"
#include "app/conversation/cells/reply/rate_limit_view.h"

namespace zorb::conversation {

namespace {

// Contains "resourceExhausted" as well, so `choose` has to exclude it from the rate-limit test; a
// full storage then reaches `uploadFailed` further down.
constexpr std::string_view kStorageQuota = "resourceExhausted: User exceeds their storage";

bool contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

}  // namespace

// The first match wins. Known error texts come before the check for missing content, so a timeout,
// for example, gives its fixed line without a button even when the reply is empty.
ZorbMessageErrorView::Row ZorbMessageErrorView::choose(const models::Message& message, int siblingsAndSelf) {
  const Error* error = message.state.error();
  if (error) {
    const std::string display = errorDisplayMessage(*error);
    if (contains(display, "resourceExhausted") && !contains(display, kStorageQuota)) return Row::rateLimit;
    if (isUnavailableConnectError(*error)) return Row::offline;
    if (contains(display, "Content Moderated")) return Row::moderated;
    if (contains(display, "deadlineExceeded") || contains(display, "StreamClosed")) return Row::timedOut;
    if (contains(display, "invalidArgument: Cannot be uploaded") || contains(display, kStorageQuota)) {
      return Row::uploadFailed;
    }
  }
  // A retry or edit is offered only when the reply has no content and no other version; otherwise
  // an error is shown as plain text.
  if (message.isFailedWithoutContent() && siblingsAndSelf <= 1) {
    // Must come first, as the next line dereferences `error`.
    if (!error) return Row::cancelledRetry;
    if (chat::AssetsManagerError::caseOf(*error) == chat::AssetsManagerError::Case::fileSizeTooLarge) return Row::edit;
    return Row::retry;
  }
  return error ? Row::failed : Row::none;
}

// Returns null when there is nothing to show. The button closures hold the delegate weakly and
// find the view model at the time of the tap, so a tap after the screen has gone does nothing.
std::shared_ptr<ui::View> ZorbMessageErrorView::make(const models::Message& message, int siblingsAndSelf,
                                                     const std::optional<session::Credentials>& credentials,
                                                     std::weak_ptr<MessageCellDelegate> delegate) {
  auto line = [](const char* text) {
    return std::make_shared<ErrorView>(std::string(text), std::nullopt, false);
  };
  auto retry = [delegate, localID = message.localID] {
    auto screen = delegate.lock();
    auto chat = screen ? screen->getChatViewModel() : nullptr;
    if (chat) chat->regenerateResponse(localID, std::nullopt, chat::ChatViewModel::RegenerateOptions::none());
  };
  const Error* error = message.state.error();
  switch (choose(message, siblingsAndSelf)) {
    case Row::rateLimit:
      return std::make_shared<RateLimitView>(credentials);
    case Row::offline:
      return line(kOffline);
    case Row::moderated:
      return line(kModerated);
    case Row::timedOut:
      return line(kTimedOut);
    case Row::uploadFailed:
      return line(kUploadFailed);
    case Row::edit: {
      // Editing needs the whole message, so the closure keeps a copy; `retry` gets by with the
      // local ID.
      auto edit = [delegate, message] {
        auto screen = delegate.lock();
        auto chat = screen ? screen->getChatViewModel() : nullptr;
        if (chat) chat->beginEditingMessage(message);
      };
      // `choose` returns `edit`, `retry` and `failed` only with an error present, which makes the
      // dereference valid in those cases.
      return std::make_shared<ErrorView>(errorReadableDescription(*error),
                                         ErrorView::ButtonConfiguration{"Edit", "pencil", false, edit}, false);
    }
    case Row::retry:
      return std::make_shared<ErrorView>(errorReadableDescription(*error),
                                         ErrorView::ButtonConfiguration{"Retry", "arrow.clockwise", false, retry},
                                         false);
    case Row::cancelledRetry:
      // No error exists in this case, hence no text beside the button.
      return std::make_shared<ErrorView>(std::nullopt,
                                         ErrorView::ButtonConfiguration{"Retry", "arrow.clockwise", true, retry}, false);
    case Row::failed:
      return std::make_shared<ErrorView>(errorReadableDescription(*error), std::nullopt, false);
    case Row::none:
      break;
  }
  return nullptr;
}

}  // namespace zorb::conversation
