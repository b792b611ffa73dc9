// SystemRecorder: the system services a headless app cannot perform for
// real, written down so tests and tools can read them back: alerts shown
// (with actions that can be chosen), share sheets, the general pasteboard,
// haptic feedback and URLs opened.
//
// Lives on the main loop; one per window. Plain records, copied out freely.
//
//   window->system().pasteboard.setString("hello");
//   window->system().haptics.back();  // HapticKind::impactLight
//   window->system().chooseAlertAction(0, "Cancel");
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/core/rect.h"
#include "platform/ui/views/context_menu.h"

namespace zorb::ui {

enum class AlertActionStyle { defaultStyle, cancel, destructive };

struct AlertAction {
  std::string title;
  AlertActionStyle style = AlertActionStyle::defaultStyle;
  std::function<void()> handler;
};

struct AlertRecord {
  std::string title;
  std::string message;
  bool actionSheet = false;
  std::vector<AlertAction> actions;
  std::vector<std::string> textFieldPlaceholders;
  // The fields' texts, and who hears each edit (declarative alerts).
  std::vector<std::string> textFieldTexts;
  std::vector<std::function<void(const std::string&)>> textFieldChanged;
  // Whether each field is a secure entry, which never shows what is typed.
  std::vector<bool> textFieldSecure;
  // The field typed into, whose text's end shows with the caret, and
  // whether its whole text is selected (what is typed next replaces it).
  std::size_t editingField = 0;
  bool editingTextSelected = false;
  bool dismissed = false;

  bool isSecureField(std::size_t field) const { return field < textFieldSecure.size() && textFieldSecure[field]; }
  // What the field shows: its text, or one dot per character of a secure
  // entry's text.
  std::string shownFieldText(std::size_t field) const;
};

struct ShareRecord {
  std::vector<std::string> items;  // texts, URLs or file paths, as given
  std::vector<std::string> activityNames;
  std::function<void(bool completed)> completion;
  // The platform's completion with the chosen activity type (absent when the
  // sheet was cancelled or the activity reported none).
  std::function<void(std::optional<std::string> activityType, bool completed)> activityCompletion;
  // Where a popover sheet is anchored (tablets), in the source view's
  // coordinates, and whether it shows an arrow.
  std::optional<Rect> popoverSourceRect;
  bool popoverHasArrow = true;
  bool finished = false;
};

enum class HapticKind {
  impactLight,
  impactMedium,
  impactHeavy,
  impactSoft,
  impactRigid,
  selection,
  notificationSuccess,
  notificationWarning,
  notificationError,
};

// The general pasteboard: items with one or more typed representations.
class Pasteboard {
 public:
  using Item = std::map<std::string, std::string>;  // type identifier -> bytes
  void setString(const std::string& s);
  std::optional<std::string> string() const;
  void setItems(std::vector<Item> items);
  const std::vector<Item>& items() const { return items_; }
  int changeCount() const { return changeCount_; }
  // Hears every write (setString, setItems) after it is made: the desktop's
  // clipboard takes the items from here. None: they stay here only.
  std::function<void(const std::vector<Item>& items)> written;
  // What another program put on the system's clipboard replaces the items
  // (a change) without reaching `written`.
  void receive(std::vector<Item> items);

 private:
  std::vector<Item> items_;
  int changeCount_ = 0;
};

class ViewController;

// The share sheets shown, oldest first; `presented` hears of each one added
// with push_back (the desktop shows its own sheet for it).
class ShareSheets : public std::vector<ShareRecord> {
 public:
  std::function<void(std::size_t index)> presented;
  void push_back(ShareRecord record) {
    std::vector<ShareRecord>::push_back(std::move(record));
    if (presented) presented(size() - 1);
  }
};

class SystemRecorder {
 public:
  SystemRecorder();

  std::vector<AlertRecord> alerts;
  ShareSheets shares;
  std::vector<HapticKind> haptics;
  std::vector<std::string> openedURLs;
  // Times the audio-route menu was asked for.
  int routePickerPresentations = 0;
  // Times the app asked the store to request a review of it.
  int storeReviewRequests = 0;
  Pasteboard pasteboard;
  // Menus shown (context menus and button menus), the open one last.
  std::vector<std::shared_ptr<Menu>> menus;
  bool menuOpen = false;
  // Where the open menu came from, in window coordinates: it is drawn
  // next to it.
  std::optional<Rect> menuSource;
  std::function<void()> menuWillEnd;
  // Whether opening a URL succeeds (the app can handle it); every URL does
  // until a test says otherwise.
  std::function<bool(const std::string&)> canOpenURL;
  // Opens a URL for real (the desktop's browser) once `canOpenURL` allows
  // it; false when it could not. None: the URL is only recorded.
  std::function<bool(const std::string&)> opener;
  // Hears each controller a view controller has presented: the desktop
  // shows its own screen for those that stand for the system's (pickers).
  std::function<void(const std::shared_ptr<ViewController>&)> presented;

  void openURL(const std::string& url, std::function<void(bool)> completion = {});
  void haptic(HapticKind k);
  // The store's review request for this window's scene.
  void requestStoreReview() { ++storeReviewRequests; }
  // Chooses the action titled `title` of alert number `index`: the alert is
  // dismissed, then the action's handler runs. False when there is none.
  bool chooseAlertAction(std::size_t index, const std::string& title);
  // Types `text` into field `field` of alert number `index` as the user
  // would; false when there is no such open alert or field.
  bool typeInAlert(std::size_t index, std::size_t field, const std::string& text);
  // Chooses an action of the open menu by title: the menu closes, then the
  // action runs. False when no menu is open or the action is missing or
  // disabled.
  bool chooseMenuAction(const std::string& title);
  void showMenu(std::shared_ptr<Menu> menu, std::function<void()> willEnd = {},
                std::optional<Rect> source = std::nullopt);
  // Ends share sheet number `index` as the user did: `completed` with the
  // chosen `activityType`, or cancelled. Both completions run once. False
  // when there is no such sheet or it has already ended.
  bool finishShare(std::size_t index, bool completed, std::optional<std::string> activityType = std::nullopt);
  void dismissMenu();
};

}  // namespace zorb::ui
