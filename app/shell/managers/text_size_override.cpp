#include "app/shell/managers/text_size_override.h"

#include "app/chat/user/appearance_settings.h"
#include "app/chat/user/user_manager.h"

namespace zorb::shell {

appui::TextSizeOverride textSizeOverride(const std::shared_ptr<chat::UserManager>& users) {
  if (!users) return {};
  std::weak_ptr<chat::UserManager> weak = users;
  return {.stored = [weak]() -> std::optional<models::ZorbDynamicTypeSize> {
            auto u = weak.lock();
            return u ? u->get(chat::keys::overrideDynamicTypeSize) : std::nullopt;
          },
          .changes = runtime::Publisher<std::optional<models::ZorbDynamicTypeSize>>(users->setOverrideDynamicTypeSize)};
}

}  // namespace zorb::shell
