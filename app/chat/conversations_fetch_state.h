// ConversationsFetchState: how far the history list has been paged from the
// server.
//
// A plain value. `startedFetching` before the first page arrives,
// `fetchedSome` with the token of the next page, `fetchedAll` after the last
// page, `errorFetching` with the error of the failed request.
//
//   ConversationsFetchState state = ConversationsFetchState::fetchedSome("page-2");
//   if (state.is(ConversationsFetchState::Case::fetchedSome)) next(*state.nextPageToken());
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "platform/runtime/result.h"

namespace zorb::chat {

class ConversationsFetchState {
 public:
  enum class Case { startedFetching, fetchedSome, fetchedAll, errorFetching };

  static ConversationsFetchState startedFetching() { return ConversationsFetchState(Case::startedFetching); }
  static ConversationsFetchState fetchedSome(std::optional<std::string> nextPageToken) {
    ConversationsFetchState s(Case::fetchedSome);
    s.nextPageToken_ = std::move(nextPageToken);
    return s;
  }
  static ConversationsFetchState fetchedAll() { return ConversationsFetchState(Case::fetchedAll); }
  static ConversationsFetchState errorFetching(Error error) {
    ConversationsFetchState s(Case::errorFetching);
    s.error_ = std::move(error);
    return s;
  }

  Case which() const { return case_; }
  bool is(Case c) const { return case_ == c; }
  // The next page's token of `fetchedSome` (itself optional); none otherwise.
  const std::optional<std::string>& nextPageToken() const { return nextPageToken_; }
  // The error of `errorFetching`; null otherwise.
  const Error* error() const { return error_ ? &*error_ : nullptr; }

  friend bool operator==(const ConversationsFetchState&, const ConversationsFetchState&) = default;

 private:
  explicit ConversationsFetchState(Case c) : case_(c) {}
  Case case_;
  std::optional<std::string> nextPageToken_;
  std::optional<Error> error_;
};

}  // namespace zorb::chat
