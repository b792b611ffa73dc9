/*
 * Turns each announcement the followed subject sends into a presentation for the chat screen.
 * `follow` spawns `load` on the main loop; `load` waits for the content and its height, keeps both
 * in `loaded_` under the announcement's id, and then sends the presentation. `sheet` later looks
 * that id up to build the view. Dismissed ids take a separate path, straight to the user manager.
 */
#include "app/root/whats_new_sheets.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "app/chat/user/chat_settings.h"
#include "app/chat/user/user_manager.h"
#include "app/chat/user/user_settings.h"
#include "app/markdown/markdown_view_wrapper.h"
#include "app/session/screens/whats_new_sheet_view.h"
#include "platform/ui/declarative/system_version.h"
#include "platform/ui/views/ui_thread.h"

namespace zorb::root {

namespace {

conversation::WhatsNewPresentation forChatScreen(const session::screens::WhatsNewSheet& s) {
  return conversation::WhatsNewPresentation{s};
}

// What the sheet's content is drawn and measured with.
session::screens::WhatsNewServices servicesOf(const AppWhatsNewSheets::Parts& parts) {
  session::screens::WhatsNewServices services;
  services.loop = parts.loop;
  // Dereferenced unchecked: `create` has already refused parts without markdown views.
  services.markdown = *parts.markdown->views;
  services.appVersion = parts.appVersion;
  services.handleDeeplink = parts.openLink;
  services.connectedKeyWindows = parts.connectedKeyWindows;
  return services;
}

}  // namespace

std::shared_ptr<AppWhatsNewSheets> AppWhatsNewSheets::create(Parts parts) {
  if (!parts.loop || !parts.markdown || !parts.markdown->views || parts.users.expired() ||
      !parts.connectedKeyWindows) {
    std::fprintf(stderr, "zorb: the what's-new sheets were made without their loop, markdown services, user "
                         "manager or key windows\n");
    std::abort();
  }
  // The constructor is private, so `make_shared` can't reach it; shared ownership is needed for
  // `weak_from_this` in `follow`.
  return std::shared_ptr<AppWhatsNewSheets>(new AppWhatsNewSheets(std::move(parts)));
}

// `reading_` takes the loop from `parts_`, not from the moved-from parameter, which works because
// `parts_` is declared first.
AppWhatsNewSheets::AppWhatsNewSheets(Parts parts) : parts_(std::move(parts)), reading_(1, *parts_.loop) {}

AppWhatsNewSheets::~AppWhatsNewSheets() = default;

void AppWhatsNewSheets::follow(runtime::PassthroughSubject<session::screens::WhatsNewSheet>& chosen,
                               std::shared_ptr<conversation::MainScreenState> chat) {
  ZORB_ASSERT_UI_THREAD();
  // The subscription is stored in this object, so a strong capture would keep the object alive
  // through its own member.
  std::weak_ptr<AppWhatsNewSheets> weak = weak_from_this();
  std::weak_ptr<conversation::MainScreenState> weakChat = chat;
  chosen_ = chosen.sink([weak, weakChat](const session::screens::WhatsNewSheet& sheet) {
    auto self = weak.lock();
    if (!self) return;
    self->loading_ = runtime::spawn(*self->parts_.loop, load(weak, sheet, weakChat));
  });
}

runtime::Task<void> AppWhatsNewSheets::load(std::weak_ptr<AppWhatsNewSheets> weak,
                                           session::screens::WhatsNewSheet sheet,
                                           std::weak_ptr<conversation::MainScreenState> chat) {
  runtime::ThreadPool* reading = nullptr;
  // The strong reference ends with this statement, so the wait below doesn't keep the sheets
  // alive.
  if (auto self = weak.lock()) reading = &self->reading_;
  if (!reading) co_return;
  session::screens::WhatsNewContent content = co_await session::screens::loadWhatsNewContent(sheet, *reading);
  session::screens::WhatsNewServices services;
  if (auto self = weak.lock()) services = servicesOf(self->parts_);
  // `create` guarantees a loop, so a null one here means the sheets went during the read and
  // `services` was never filled.
  if (!services.loop) co_return;
  std::optional<double> height = co_await session::screens::measureWhatsNewHeight(content, services);
  auto self = weak.lock();
  if (!self) co_return;
  // The rests follow the first key window as it is once measured.
  const std::vector<std::shared_ptr<ui::Window>> windows = self->parts_.connectedKeyWindows();
  // The raw pointer stays valid because `windows` holds the window until the coroutine ends. With
  // no key window, the idiom counts as not pad.
  const ui::Window* key = windows.empty() ? nullptr : windows.front().get();
  const bool pad = key && key->windowTraits().userInterfaceIdiom == ui::UserInterfaceIdiom::pad;
  conversation::WhatsNewPresentation published = forChatScreen(sheet);
  for (const auto& detent : session::screens::whatsNewSheetDetents(pad, height, ui::SystemVersion::current(), key)) {
    using Kind = session::screens::WhatsNewDetent::Kind;
    if (detent.kind == Kind::medium) published.smallerRest = conversation::WhatsNewPresentation::SmallerRest::medium;
    if (detent.kind == Kind::height) {
      // A fitted detent's height stops at the bottom safe area, which the
      // sheet also covers: the sheet stands that much higher.
      published.smallerRest = conversation::WhatsNewPresentation::SmallerRest::height;
      // A fitted height of 420 over a bottom inset of 34 gives a rest of 454; without a key window
      // it stays 420.
      published.restHeight = detent.height + (key ? key->windowSafeAreaInsets().bottom : 0);
    }
  }
  // Stored before the send, so a sheet drawn in response finds its picture and height. Loading the
  // same id again overwrites the entry.
  self->loaded_[sheet.id] = {std::move(content), height};
  if (auto c = chat.lock()) c->showWhatsNew.send(published);
}


ui::Node AppWhatsNewSheets::sheet(const conversation::WhatsNewPresentation& sheet) const {
  session::screens::WhatsNewContentAndHeight item;
  if (auto found = loaded_.find(sheet.id); found != loaded_.end()) {
    item = found->second;
  } else {
    // The fields are filled by position, with `nullopt` in the picture's place; the item's height
    // keeps its default.
    item.content = {sheet.id,     sheet.shownRangeStart, sheet.shownRangeEnd, sheet.title, sheet.description,
                    std::nullopt, sheet.buttonTitle,     sheet.buttonDeeplink};
  }
  return session::screens::WhatsNewSheetView(std::move(item), servicesOf(parts_));
}

std::vector<std::string> AppWhatsNewSheets::dismissedWhatsNewIDs() const {
  auto users = parts_.users.lock();
  // Once the user manager has gone, the list reads as empty.
  return users ? users->get(chat::keys::dismissedWhatsNewSheetIDs) : std::vector<std::string>{};
}

void AppWhatsNewSheets::setDismissedWhatsNewIDs(const std::vector<std::string>& ids) {
  ZORB_ASSERT_UI_THREAD();
  // `ids` is the whole list, not an addition: with "a" stored, dismissing "b" takes both. Without
  // a user manager the write is dropped.
  if (auto users = parts_.users.lock()) users->set(chat::keys::dismissedWhatsNewSheetIDs, ids);
}

}  // namespace zorb::root
