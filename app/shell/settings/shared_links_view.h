// SharedLinksView: the "Shared Conversations" settings page: the share links
// the user made, 50 a page with "Load More", each with its conversation's
// title and view count. A tap on a row leaves the settings for that
// conversation; the row's "Unshare" pill revokes the link after a
// confirmation. Every appearance loads the first page anew; one page load
// runs at a time. The last load or revoke failure shows over the list until
// the next load or revoke starts.
//
// Declarative node; built and run on the main loop; its calls run as tasks
// on `loop`.
//
//   Node page = SharedLinksView(services);
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "api/backend/zorb_backend_protocol.h"
#include "platform/foundation/date.h"
#include "platform/foundation/json_fwd.h"
#include "platform/runtime/main_loop.h"
#include "platform/ui/declarative/node.h"

namespace zorb::shell::settings {

struct SharedLinksServices {
  runtime::MainLoop* loop = nullptr;
  std::function<std::shared_ptr<backend::ZorbBackendProtocol>()> backend;
  // Shows the conversation in the main chat with no side panel open; unset
  // while there is no main screen.
  std::function<runtime::Task<void>(std::string conversationID)> openConversation;
  // One analytics event with its properties, sent to every destination.
  std::function<void(const std::string& name, const foundation::Json& properties)> event;
};

// One share link as the page shows it.
struct SharedLinkRow {
  std::string id;
  std::string conversationID;
  std::string title;
  bool isPublic = false;
  foundation::Date modifyTime = foundation::Date::fromUnixSeconds(0);
  std::int64_t viewCount = 0;

  friend bool operator==(const SharedLinkRow&, const SharedLinkRow&) = default;
};

// The rows of one page in server order: links without a link id or a
// conversation id are left out; a conversation missing from `titles` reads
// "Untitled Conversation".
std::vector<SharedLinkRow> sharedLinkRows(const std::vector<models::ShareLink>& links,
                                          const std::map<std::string, std::string>& titles);

// "No views", "1 view", "2 views", ...
std::string sharedLinkViewCount(std::int64_t count);

ui::Node SharedLinksView(std::shared_ptr<const SharedLinksServices> services);

}  // namespace zorb::shell::settings
