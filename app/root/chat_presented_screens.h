// ChatPresentedScreens: the screens the chat page presents when asked that
// the main screen makes: the Customize Zorb sheet's services (as the
// settings make them), the what's-new sheet of an announcement, the
// scheduled tasks screen, the main screen's sidebar in a sheet, the
// push-permission prompt over the session's sign-in context, the gallery of
// the images generated in chat and the image tab's intro sheet. The web
// page, a reply's sources and the lightbox are made by the chat screen.
//
// A plain value filled by the composition root; every member is required.
// Main loop only.
//
//   ChatPresentedScreens presented;
//   presented.tasksScreen = [tasks] { return TasksContainerView(tasks, {}); };
#pragma once

#include <functional>
#include <memory>

#include "app/conversation/screen/image_tab_intro_content.h"
#include "app/conversation/whats_new_presentation.h"
#include "platform/ui/declarative/node.h"

namespace zorb::shell::settings {
struct CustomizeZorbServices;
}

namespace zorb::root {

struct ChatPresentedScreens {
  std::shared_ptr<const shell::settings::CustomizeZorbServices> customizeZorb;
  // The what's-new sheet of an announcement the main screen chose.
  std::function<ui::Node(const conversation::WhatsNewPresentation&)> whatsNew;
  std::function<ui::Node()> tasksScreen;
  std::function<ui::Node()> sidebarSheet;
  std::function<ui::Node()> pushPermission;
  std::function<ui::Node()> imageGallery;
  std::function<ui::Node(conversation::screen::ImageTabIntroContent)> imageTabIntroSheet;
};

}  // namespace zorb::root
