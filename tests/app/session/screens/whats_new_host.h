// A small stand-in for the two parties that use the what's-new sheet: the
// main view model's choice on each feature-flag update and the root content
// view's presentation and dismissal record, done as the app does them over
// a test window's root controller and a real settings store.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/session/screens/whats_new_sheet_view.h"
#include "app/ui/view_utilities.h"
#include "platform/foundation/defaults_value.h"
#include "platform/foundation/user_defaults.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/views/view_controller.h"

namespace zorb::session::screens::testing {

class WhatsNewHost {
 public:
  WhatsNewHost(foundation::UserDefaults& defaults, WhatsNewServices services, ui::ViewController& root,
               bool isPad = false, ui::SystemVersion system = {})
      : defaults_(defaults), services_(std::move(services)), root_(root), isPad_(isPad), system_(system) {}

  // The choice: decode, fall back to no sheets, publish the first that
  // qualifies.
  void featureFlagsUpdated(const foundation::Json& config) {
    auto sheets = WhatsNewConfig::decodeSheets(config, log);
    if (!sheets) {
      log(models::kLogWarning, "FALLING BACK to default whats new");
      sheets.emplace();
    }
    auto count = defaults_.object(kAppOpenCountKey);
    auto chosen = chooseWhatsNewSheet(*sheets, services_.appVersion, dismissedIDs(),
                                      count ? count->asInteger().value_or(0) : 0);
    if (chosen) {
      published.push_back(chosen->id);
      receive(*chosen);
    }
  }

  // The presentation of a published sheet; the one on screen is ignored.
  void receive(const WhatsNewSheet& sheet) {
    if (item && item->id() == sheet.id) return;
    ++loads;
    task_ = runtime::spawn(*services_.loop, present(sheet));
  }

  std::vector<std::string> dismissedIDs() const {
    std::vector<std::string> ids;
    if (auto list = defaults_.array(kDismissedWhatsNewSheetIDsKey)) {
      for (const auto& v : *list) {
        if (auto s = v.asString()) ids.push_back(*s);
      }
    }
    return ids;
  }

  std::optional<WhatsNewContentAndHeight> item;
  std::optional<std::string> sheetID;
  std::shared_ptr<ui::HostingController> sheet;
  std::vector<WhatsNewDetent> detents;
  std::vector<std::string> published;
  int loads = 0;
  std::vector<std::pair<int, std::string>> logged;
  models::ModelLogger log = [this](int level, std::string_view line) { logged.emplace_back(level, std::string(line)); };

 private:
  runtime::Task<void> present(WhatsNewSheet chosen) {
    WhatsNewContent content = co_await loadWhatsNewContent(chosen, *background);
    std::optional<double> height = co_await measureWhatsNewHeight(content, services_);
    item = WhatsNewContentAndHeight{std::move(content), height};
    sheetID = chosen.id;
    auto windows = services_.connectedKeyWindows ? services_.connectedKeyWindows()
                                                 : std::vector<std::shared_ptr<ui::Window>>{};
    detents = whatsNewSheetDetents(isPad_, height, system_, windows.empty() ? nullptr : windows.front().get());
    sheet = std::make_shared<ui::HostingController>();
    std::weak_ptr<ui::ViewController> weak = sheet;
    sheet->setRoot(WhatsNewSheetView(*item, services_)
                       .environment(ui::SystemVersion::key(), system_)
                       .environment(appui::PresentationEnvironment::dismiss(), std::function<void()>([this, weak] {
                                      if (auto s = weak.lock()) s->dismiss(true);
                                      dismissed();
                                    })));
    auto& presentation = sheet->sheetPresentationController();
    presentation.prefersGrabberVisible = true;
    presentation.detents.clear();
    for (const WhatsNewDetent& d : detents) {
      switch (d.kind) {
        case WhatsNewDetent::Kind::large: presentation.detents.push_back(ui::SheetDetent::large()); break;
        case WhatsNewDetent::Kind::medium: presentation.detents.push_back(ui::SheetDetent::medium()); break;
        case WhatsNewDetent::Kind::height: {
          // The platform's custom detents leave the bottom safe area out of
          // their height; the layer's sheets count it in.
          const double h = d.height + (windows.empty() ? 0 : windows.front()->windowSafeAreaInsets().bottom);
          presentation.detents.push_back(
              ui::SheetDetent::custom("whatsNewContent", [h](double maximum) { return std::min(h, maximum); }));
          break;
        }
      }
    }
    presentation.onDismiss = [this] { dismissed(); };
    root_.present(sheet, true);
  }

  // The dismissal handler: the id once at the end of the stored list.
  void dismissed() {
    if (sheetID) {
      std::vector<std::string> ids = dismissedIDs();
      if (std::find(ids.begin(), ids.end(), *sheetID) == ids.end()) {
        foundation::DefaultsArray list;
        for (auto& id : ids) list.emplace_back(id);
        list.emplace_back(*sheetID);
        defaults_.set(kDismissedWhatsNewSheetIDsKey, foundation::DefaultsValue(std::move(list)));
      }
    }
    item.reset();
  }

 public:
  runtime::Executor* background = nullptr;

 private:
  foundation::UserDefaults& defaults_;
  WhatsNewServices services_;
  ui::ViewController& root_;
  bool isPad_;
  ui::SystemVersion system_;
  runtime::TaskHandle<void> task_;
};

}  // namespace zorb::session::screens::testing
