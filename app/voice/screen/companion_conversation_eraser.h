// eraseCompanionConversation: the voice settings' "Erase" of a companion
// call: the stored companion-conversation entry of the companion is looked
// up (the first whose avatar id matches; "none" when no companion is
// selected), its conversation is deleted on the backend, and only once the
// delete succeeded are the stored entries of that conversation removed
// (every entry with that conversation id, the rest in order). A failed or
// impossible delete keeps the entries, so the conversation stays listed
// while the server keeps it, and is logged.
//
// A task on the main loop; the user manager is read and written there.
//
//   runtime::spawn(loop, eraseCompanionConversation(userManager, "ara", backend, log));
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/telemetry/log_level.h"
#include "platform/runtime/task.h"

namespace zorb::backend {
class ZorbBackendProtocol;
}
namespace zorb::chat {
class UserManager;
}

namespace zorb::voice {

enum class CompanionEraseOutcome { noEntry, erased, failed };

runtime::Task<CompanionEraseOutcome> eraseCompanionConversation(
    std::shared_ptr<chat::UserManager> userManager, std::string companionID,
    std::shared_ptr<backend::ZorbBackendProtocol> backend,
    std::function<void(std::string_view line, telemetry::LogLevel level)> log);

}  // namespace zorb::voice
