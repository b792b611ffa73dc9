/*
 * Stands in for the main screen by turning the calls it gets into lines of text. Most calls go
 * through record(), which shows the line on the detail label, keeps it in calls_ and sends it to
 * subscribers, so tests and the screen see the same thing. The labels are shared between
 * MainScreenStandIn and the view inside its controller, which is why a text change needs no call
 * into the view. The coroutine calls await nothing and finish with a fixed answer.
 */
#include "app/shell/startup/main_screen_stand_in.h"

#include "platform/ui/core/system_color.h"

namespace zorb::shell {

namespace {

// The page names used in recorded lines. `none` means no side page and reads as "main", as does a
// value outside the four cases.
std::string_view pageName(appui::SidebarLayout layout) {
  switch (layout) {
    case appui::SidebarLayout::none: return "main";
    case appui::SidebarLayout::left: return "sidebar";
    case appui::SidebarLayout::lumora: return "lumora";
    case appui::SidebarLayout::companions: return "companions";
  }
  return "main";
}

// The plain screen: the app's name and what was opened last, centred.
class StandInView final : public ui::View {
 public:
  StandInView(std::shared_ptr<ui::Label> title, std::shared_ptr<ui::Label> detail)
      : title_(std::move(title)), detail_(std::move(detail)) {
    backgroundColor = ui::Color::system(ui::SystemColor::systemBackground);
    addSubview(title_);
    addSubview(detail_);
  }
  std::string className() const override { return "MainScreen"; }
  void layoutSubviews() override {
    ui::View::layoutSubviews();
    const ui::Rect b = bounds();
    // The two labels sit either side of the middle with 24 points at the sides. In a view 400 wide
    // and 800 high the title covers y 360 to 400 and the detail y 408 to 468, both 352 wide.
    title_->setFrame({24, b.size.height / 2 - 40, b.size.width - 48, 40});
    detail_->setFrame({24, b.size.height / 2 + 8, b.size.width - 48, 60});
  }

 private:
  std::shared_ptr<ui::Label> title_;
  std::shared_ptr<ui::Label> detail_;
};

class StandInController final : public ui::ViewController {
 public:
  explicit StandInController(std::shared_ptr<ui::View> view) : view_(std::move(view)) {}
  std::string className() const override { return "MainViewController"; }
  void loadView() override { setView(view_); }

 private:
  std::shared_ptr<ui::View> view_;
};

}  // namespace

// The enum's numeric value is the index into kNames, unchecked, so the names have to stay in the
// enum's order and a new entry point needs its name added here.
std::string_view voiceModeEntryPointName(VoiceModeEntryPoint entryPoint) {
  static constexpr std::string_view kNames[] = {"topbar", "preset", "swipe", "inputbar", "newConversation",
                                                "changedConversation", "widget", "appLaunch", "avatar",
                                                "pushNotification"};
  return kNames[static_cast<int>(entryPoint)];
}

MainScreenStandIn::MainScreenStandIn(std::function<std::shared_ptr<UserManager>()> makeUserManager)
    : makeUserManager_(std::move(makeUserManager)) {
  title_ = std::make_shared<ui::Label>();
  title_->setFont(ui::Font::boldSystemFont(28));
  title_->textAlignment = ui::TextAlignment::center;
  title_->setText("Zorb");
  detail_ = std::make_shared<ui::Label>();
  detail_->setFont(ui::Font::systemFont(15));
  detail_->textColor = ui::Color::system(ui::SystemColor::secondaryLabel);
  detail_->textAlignment = ui::TextAlignment::center;
  detail_->setNumberOfLines(2);
  // Built last, because the view takes the two labels made above as its subviews.
  controller_ = std::make_shared<StandInController>(std::make_shared<StandInView>(title_, detail_));
}

std::shared_ptr<UserManager> MainScreenStandIn::userManager() {
  // The factory runs on the first request and its result is shared from then on; a null result is
  // not remembered, so the next call asks again.
  if (!userManager_) userManager_ = makeUserManager_();
  return userManager_;
}

// Sends last, so a subscriber that looks at calls() from its handler already finds the line there.
void MainScreenStandIn::record(std::string line) {
  detail_->setText(line);
  calls_.push_back(line);
  recorded.send(line);
}

void MainScreenStandIn::reloadForSession(bool resetLayout) {
  record(resetLayout ? "reload for session" : "reload for session, layout kept");
  // Replaces the line record() has just put on the label; the line itself stays in calls_.
  detail_->setText("What can I help with?");
}

void MainScreenStandIn::showPage(appui::SidebarLayout layout, bool animated) {
  record("page " + std::string(pageName(layout)) + (animated ? "" : " without animation"));
}

// Joins what the items carry into one line, so one share is one call: an item with text "hi" and a
// file gives `composer text "hi" file`. An empty list gives just "composer".
void MainScreenStandIn::loadShareContent(const std::vector<models::ShareContentRepresentation>& items) {
  std::string line = "composer";
  for (const auto& item : items) {
    if (item.text()) line += " text \"" + *item.text() + "\"";
    if (item.url()) line += " file";
    if (item.image()) line += " image";
    if (item.isUnhandled()) line += " unhandled";
  }
  record(line);
}

runtime::Task<void> MainScreenStandIn::switchToConversation(std::string conversationID) {
  record("conversation " + conversationID);
  co_return;
}

void MainScreenStandIn::startNewAudioConversation(VoiceModeEntryPoint entryPoint) {
  record("voice mode from " + std::string(voiceModeEntryPointName(entryPoint)));
}

runtime::Task<bool> MainScreenStandIn::startCompanionCall(std::string companionID,
                                                          std::optional<models::CompanionFollowup> followup) {
  record("companion " + companionID + (followup ? " follow-up" : ""));
  // True tells the root view controller that the call started, and it then opens the companions
  // page.
  co_return true;
}

void MainScreenStandIn::requestUpload(const foundation::Data& image, const std::string& source) {
  record("image upload " + std::to_string(image.size()) + " bytes from " + source);
}

runtime::Task<std::optional<std::string>> MainScreenStandIn::shareConversation(std::string conversationID,
                                                                               std::string responseID) {
  record("share " + conversationID + " up to " + responseID);
  // No link is made, so the caller leaves its saved conversation URL as it was.
  co_return std::nullopt;
}

}  // namespace zorb::shell
