// The main screen's what's-new sheet: each announcement the main view model
// chooses (from the second open on, for this version, not yet dismissed)
// has its picture read on a thread of its own and is then handed to the
// chat screen's root, which presents it as the sheet `sheet` draws: the
// picture, the title and markdown description with the app's version, and
// the action button whose link goes to the app's link handling.
//
// Lives on the main loop; owns its reading thread and the announcements it
// has loaded. Its going cancels a read in flight.
//
//   auto sheets = AppWhatsNewSheets::create({.loop = &loop, .markdown = services, .appVersion = "1.52"});
//   sheets->follow(mainModel->showWhatsNew, *chatMainModel);
//   content.presentations.whatsNew = [sheets](const auto& sheet) { return sheets->sheet(sheet); };
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/conversation/standins/main_view_model.h"
#include "app/markdown/content/markdown_content_services.h"
#include "app/session/screens/whats_new_config.h"
#include "app/session/screens/whats_new_content.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/passthrough_subject.h"
#include "platform/runtime/task_handle.h"
#include "platform/runtime/thread_pool.h"
#include "platform/ui/declarative/node.h"

namespace zorb::root {

class AppWhatsNewSheets : public std::enable_shared_from_this<AppWhatsNewSheets> {
 public:
  struct Parts {
    runtime::MainLoop* loop = nullptr;
    // The app's markdown services (the description's views); required.
    std::shared_ptr<const markdown::MarkdownContentServices> markdown;
    // Stands for "$(CURRENT_APP_VERSION)" in titles and descriptions.
    std::string appVersion;
    // The action button's link, handed over after the sheet went.
    std::function<void(const std::string& url)> openLink;
  };

  // A missing loop or markdown services stop the program with a clear
  // message.
  static std::shared_ptr<AppWhatsNewSheets> create(Parts parts);
  ~AppWhatsNewSheets();

  // Hands each announcement `chosen` sends to `chat`'s showWhatsNew once its
  // picture is read (an announcement whose picture fails shows without it);
  // a newer announcement replaces one still being read.
  void follow(runtime::PassthroughSubject<session::screens::WhatsNewSheet>& chosen,
              std::shared_ptr<conversation::MainViewModel> chat);

  // The sheet of `sheet` as loaded; a sheet never loaded here shows its
  // fields without a picture.
  ui::Node sheet(const conversation::WhatsNewSheet& sheet) const;

 private:
  explicit AppWhatsNewSheets(Parts parts);
  runtime::Task<void> load(session::screens::WhatsNewSheet sheet, std::weak_ptr<conversation::MainViewModel> chat);

  Parts parts_;
  runtime::ThreadPool reading_;
  std::map<std::string, session::screens::WhatsNewContent> loaded_;
  runtime::Cancellable chosen_;
  runtime::TaskHandle<void> loading_;
};

}  // namespace zorb::root
