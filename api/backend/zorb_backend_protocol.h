// ZorbBackendProtocol: the app's one backend as the session model holds it
// (and hands it to the rest of the app), so a restart can put a new backend
// in its place. `ZorbBackend` is the implementation.
//
// It keeps the session headers and hands out its procedures grouped by what
// they are about; a caller takes the group it uses. Every remote operation
// of a group sends a copy of the session headers with a fresh
// "x-orda-request-id" (web suggestions excepted: they send the flat headers)
// and, unless said otherwise, runs through the tracked call: its
// "<event>_start" event before the call, its "<event>_error" or
// "<event>_client_error" report on failure, and the failure handed back
// unchanged as a `CallOutcome` (errors are values).
//
// Threading: every method may be called from any thread and several calls
// may run at once; the tasks run on their callers' executors. The groups
// live as long as the backend.
//
//   std::shared_ptr<ZorbBackendProtocol> backend = std::make_shared<ZorbBackend>(config, context);
//   CallOutcome<models::UserProfile> profile = co_await backend->account().getUser();
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "api/backend/procedures/account_procedures.h"
#include "api/backend/procedures/assistant_procedures.h"
#include "api/backend/procedures/companion_procedures.h"
#include "api/backend/procedures/conversation_procedures.h"
#include "api/backend/procedures/feedback_procedures.h"
#include "api/backend/procedures/media_procedures.h"
#include "api/backend/procedures/settings_procedures.h"
#include "api/backend/procedures/sharing_procedures.h"
#include "api/backend/procedures/sign_in_procedures.h"
#include "api/backend/procedures/suggestion_procedures.h"
#include "api/backend/procedures/task_procedures.h"
#include "api/backend/streams/reply_procedures.h"
#include "platform/rpc/headers.h"

namespace zorb::backend {

class ZorbBackendProtocol {
 public:
  virtual ~ZorbBackendProtocol() = default;

  // Session headers. `setHeaders` sets each name to the one value of its last
  // pair; `removeHeaders` removes the given names (values ignored). Calls
  // started before a change keep the headers they started with.
  virtual void setHeaders(const std::vector<std::pair<std::string, std::string>>& pairs) = 0;
  virtual void removeHeaders(const std::map<std::string, std::string>& names) = 0;
  virtual rpc::Headers headers() const = 0;
  // A copy of the headers with a fresh upper-case UUID as "x-orda-request-id".
  virtual rpc::Headers headersWithRequestID() const = 0;
  // Each header's values joined by ",".
  virtual std::map<std::string, std::string> flatHeaders() const = 0;

  // The procedure groups, all on the backend's one RPC client and headers.
  virtual SignInProcedures& signIn() = 0;
  virtual AccountProcedures& account() = 0;
  virtual SettingsProcedures& settings() = 0;
  virtual ConversationProcedures& conversations() = 0;
  virtual SharingProcedures& sharing() = 0;
  virtual ReplyProcedures& replies() = 0;
  virtual TaskProcedures& tasks() = 0;
  virtual AssistantProcedures& assistant() = 0;
  virtual MediaProcedures& media() = 0;
  virtual CompanionProcedures& companions() = 0;
  virtual FeedbackProcedures& feedback() = 0;
  virtual SuggestionProcedures& suggestions() = 0;
};

}  // namespace zorb::backend
