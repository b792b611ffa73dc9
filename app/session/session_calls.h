// SessionCalls: the plain remote calls made in the session's name: the
// user's profile, a new birth year, a new conversation and its title. Each
// goes through the backend the model holds when it is made (a restart may
// replace it meanwhile) and ends with the backend's error unchanged.
//
// Lives on the main loop. A part of ZorbModel, made and held by it
// (`model.calls()`).
//
//   SessionOutcome<models::UserProfile> profile = co_await model->calls().getUser();
#pragma once

#include <string>

#include "app/models/user_profile.h"
#include "app/session/session_error.h"
#include "platform/runtime/task.h"

namespace zorb::session {

class ZorbModel;

class SessionCalls {
 public:
  explicit SessionCalls(ZorbModel& model) : model_(model) {}
  SessionCalls(const SessionCalls&) = delete;
  SessionCalls& operator=(const SessionCalls&) = delete;

  runtime::Task<SessionOutcome<models::UserProfile>> getUser();
  runtime::Task<SessionOutcome<Done>> setBirthDate(int year);
  // The new conversation's id.
  runtime::Task<SessionOutcome<std::string>> createConversation(std::string systemPromptName, bool temporary);
  runtime::Task<SessionOutcome<std::string>> generateTitle(std::string conversationID, std::string leafResponseID);

 private:
  ZorbModel& model_;
};

}  // namespace zorb::session
