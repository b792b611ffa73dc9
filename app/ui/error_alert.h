// presentErrorAlert: the app-wide error alert, titled "Error", with the
// message and one "Ok" action that only closes it, presented on the
// topmost controller of the window. Without a window or a root controller
// nothing is shown.
//
// Lives on the main loop.
//
//   presentErrorAlert(window, "The file type rtf is not supported yet.");
#pragma once

#include <string>

namespace zorb::ui {
class Window;
}

namespace zorb::appui {

void presentErrorAlert(ui::Window* window, const std::string& message);

}  // namespace zorb::appui
