// DataControlsView: the "Data Controls" settings page: three privacy
// switches mirrored on the server (memories, training, Vane
// personalisation) and the account's data actions (export, delete all
// conversations, delete the account), each confirmed in an alert first.
//
// Opening the page reads the server's switches into the stored settings
// without writing anything back; only a switch the user changes is saved,
// and saves run one after another, the last one carrying the latest values.
// "Deletion Complete" shows only after the server has deleted the
// conversations; a failure says so and reloads the conversation list. The
// wire has no export call, so "Export Data" says that export is not
// available.
//
// Declarative node; built and run on the main loop; its calls run as tasks
// on `loop`.
//
//   Node page = DataControlsView(services);
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "api/backend/zorb_backend_protocol.h"
#include "app/chat/user/user_manager.h"
#include "platform/featureflags/feature_flag_fwd.h"
#include "platform/foundation/json_fwd.h"
#include "platform/runtime/main_loop.h"
#include "platform/ui/declarative/node.h"

namespace zorb::shell::settings {

enum class DataControlAlert {
  deleteConvosConfirmation,
  convosDeletedConfirmation,
  deleteAccountConfirmation,
  accountDeletedConfirmation,
  exportDataConfirmation,
  dataExportedConfirmation,
  deleteConvosFailed,
};

struct DataControlsServices {
  runtime::MainLoop* loop = nullptr;
  std::shared_ptr<chat::UserManager> userManager;
  const featureflags::FeatureFlagClient* flags = nullptr;
  std::function<std::shared_ptr<backend::ZorbBackendProtocol>()> backend;
  // One analytics event with its properties, sent to every destination.
  std::function<void(const std::string& name, const foundation::Json& properties)> event;
  // An app log line (level 0 information, 2 error).
  std::function<void(const std::string& line, int level)> log;
  // Deletes every conversation through the main screen's conversation
  // store, which empties its list first and keeps it empty when the server
  // refuses; unset: the server call alone.
  std::function<runtime::Task<Result<void>>()> deleteAllConversations;
  // After a successful delete-all: a new empty conversation, no generated
  // media. After a failed one: the conversation list read again.
  std::function<void()> conversationsDeleted;
  std::function<runtime::Task<void>()> reloadConversations;
  // Closes the side panels and signs out (after the account's deletion).
  std::function<void()> signOut;
};

ui::Node DataControlsView(std::shared_ptr<const DataControlsServices> services);

}  // namespace zorb::shell::settings
