// The main screen's what's-new sheet: each announcement the main view model
// chooses (from the second open on, for this version, not yet dismissed)
// has its picture read on a thread of its own and its content measured at
// the width of the first key window, and is then handed to the chat
// screen's root with the rests its sheet offers (on a phone, the full
// height and one fitted to the content), which presents it as the sheet
// `sheet` draws: the
// picture, the title and markdown description with the app's version, and
// the action button whose link goes to the app's link handling. The ids of
// dismissed announcements are the user manager's stored list, the one the
// main view model reads when it chooses, so a dismissed announcement stays
// dismissed across starts.
//
// Lives on the main loop; owns its reading thread and the announcements it
// has loaded. Its going cancels a read in flight.
//
//   auto sheets = AppWhatsNewSheets::create(
//       {.loop = &loop, .markdown = services, .users = users, .appVersion = "1.52",
//        .connectedKeyWindows = [&] { return std::vector{window}; }});
//   sheets->follow(mainModel->showWhatsNew, chatMainModel);
//   content.presentations.whatsNew = [sheets](const auto& sheet) { return sheets->sheet(sheet); };
//   content.whatsNewDismissals = sheets;
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/conversation/screen/content_view.h"
#include "app/conversation/main_screen_state.h"
#include "app/markdown/content/markdown_content_services.h"
#include "app/session/screens/whats_new_config.h"
#include "app/session/screens/whats_new_content.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/passthrough_subject.h"
#include "platform/runtime/task_handle.h"
#include "platform/runtime/thread_pool.h"
#include "platform/ui/declarative/node.h"
#include "platform/ui/views/window.h"

namespace zorb::chat {
class UserManager;
}

namespace zorb::root {

class AppWhatsNewSheets : public conversation::screen::WhatsNewDismissals,
                          public std::enable_shared_from_this<AppWhatsNewSheets> {
 public:
  struct Parts {
    runtime::MainLoop* loop = nullptr;
    // The app's markdown services (the description's views); required.
    std::shared_ptr<const markdown::MarkdownContentServices> markdown;
    // The user manager whose stored list holds the dismissed ids; required.
    // Held without ownership: once it has gone, nothing is dismissed.
    std::weak_ptr<chat::UserManager> users;
    // Stands for "$(CURRENT_APP_VERSION)" in titles and descriptions.
    std::string appVersion;
    // The action button's link, handed over after the sheet went.
    std::function<void(const std::string& url)> openLink;
    // The key windows of the app's connected scenes, in scene order: the
    // content is measured in the first, whose idiom and bottom safe area
    // the sheet's rests follow; required.
    std::function<std::vector<std::shared_ptr<ui::Window>>()> connectedKeyWindows;
  };

  // A missing loop, markdown services, user manager or key windows stop the
  // program with a clear message.
  static std::shared_ptr<AppWhatsNewSheets> create(Parts parts);
  ~AppWhatsNewSheets() override;

  // Hands each announcement `chosen` sends to `chat`'s showWhatsNew once its
  // picture is read (an announcement whose picture fails shows without it);
  // a newer announcement replaces one still being read.
  void follow(runtime::PassthroughSubject<session::screens::WhatsNewSheet>& chosen,
              std::shared_ptr<conversation::MainScreenState> chat);

  // The sheet of `sheet` as loaded; a sheet never loaded here shows its
  // fields without a picture.
  ui::Node sheet(const conversation::WhatsNewPresentation& sheet) const;

  // The user manager's "dismissedWhatsNewSheetIDs", stored at once.
  std::vector<std::string> dismissedWhatsNewIDs() const override;
  void setDismissedWhatsNewIDs(const std::vector<std::string>& ids) override;

 private:
  explicit AppWhatsNewSheets(Parts parts);
  // Holds the sheets weakly across its waits: the measurement's pause runs
  // on after a cancellation, and the sheets may be gone by then.
  static runtime::Task<void> load(std::weak_ptr<AppWhatsNewSheets> weak, session::screens::WhatsNewSheet sheet,
                                  std::weak_ptr<conversation::MainScreenState> chat);

  Parts parts_;
  runtime::ThreadPool reading_;
  std::map<std::string, session::screens::WhatsNewContentAndHeight> loaded_;
  runtime::Cancellable chosen_;
  runtime::TaskHandle<void> loading_;
};

}  // namespace zorb::root
