#include "app/root/whats_new_sheets.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "app/markdown/markdown_view_wrapper.h"
#include "app/session/screens/whats_new_sheet_view.h"
#include "app/shell/managers/chat_settings.h"
#include "app/shell/managers/user_manager.h"
#include "app/shell/managers/user_settings.h"

namespace zorb::root {

namespace {

conversation::WhatsNewSheet forChatScreen(const session::screens::WhatsNewSheet& s) {
  return {s.id, s.shownRangeStart, s.shownRangeEnd, s.title, s.description, s.image, s.buttonTitle, s.buttonDeeplink};
}

}  // namespace

std::shared_ptr<AppWhatsNewSheets> AppWhatsNewSheets::create(Parts parts) {
  if (!parts.loop || !parts.markdown || !parts.markdown->views || parts.users.expired()) {
    std::fprintf(stderr,
                 "zorb: the what's-new sheets were made without their loop, markdown services or user manager\n");
    std::abort();
  }
  return std::shared_ptr<AppWhatsNewSheets>(new AppWhatsNewSheets(std::move(parts)));
}

AppWhatsNewSheets::AppWhatsNewSheets(Parts parts) : parts_(std::move(parts)), reading_(1, *parts_.loop) {}

AppWhatsNewSheets::~AppWhatsNewSheets() = default;

void AppWhatsNewSheets::follow(runtime::PassthroughSubject<session::screens::WhatsNewSheet>& chosen,
                               std::shared_ptr<conversation::MainViewModel> chat) {
  std::weak_ptr<AppWhatsNewSheets> weak = weak_from_this();
  std::weak_ptr<conversation::MainViewModel> weakChat = chat;
  chosen_ = chosen.sink([weak, weakChat](const session::screens::WhatsNewSheet& sheet) {
    auto self = weak.lock();
    if (!self) return;
    self->loading_ = runtime::spawn(*self->parts_.loop, self->load(sheet, weakChat));
  });
}

runtime::Task<void> AppWhatsNewSheets::load(session::screens::WhatsNewSheet sheet,
                                           std::weak_ptr<conversation::MainViewModel> chat) {
  session::screens::WhatsNewContent content = co_await session::screens::loadWhatsNewContent(sheet, reading_);
  loaded_[sheet.id] = std::move(content);
  if (auto c = chat.lock()) c->showWhatsNew.send(forChatScreen(sheet));
}

ui::Node AppWhatsNewSheets::sheet(const conversation::WhatsNewSheet& sheet) const {
  session::screens::WhatsNewContent content;
  if (auto found = loaded_.find(sheet.id); found != loaded_.end()) {
    content = found->second;
  } else {
    content = {sheet.id,          sheet.shownRangeStart, sheet.shownRangeEnd, sheet.title, sheet.description,
               std::nullopt,      sheet.buttonTitle,     sheet.buttonDeeplink};
  }
  session::screens::WhatsNewServices services;
  services.loop = parts_.loop;
  services.markdown = *parts_.markdown->views;
  services.appVersion = parts_.appVersion;
  services.handleDeeplink = parts_.openLink;
  return session::screens::WhatsNewSheetView({std::move(content), std::nullopt}, std::move(services));
}

std::vector<std::string> AppWhatsNewSheets::dismissedWhatsNewIDs() const {
  auto users = parts_.users.lock();
  return users ? users->get(shell::settings::dismissedWhatsNewSheetIDs) : std::vector<std::string>{};
}

void AppWhatsNewSheets::setDismissedWhatsNewIDs(const std::vector<std::string>& ids) {
  if (auto users = parts_.users.lock()) users->set(shell::settings::dismissedWhatsNewSheetIDs, ids);
}

}  // namespace zorb::root
