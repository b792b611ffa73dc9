// PreviewController: the system's full-screen file preview, of one file or
// of several that the person pages through, opened on a given one. Headless
// it shows the current file's name; a test or tool stands in for the
// person with `showItem` (paging) and `close`, which dismisses it. From
// system 18 on a presenter may name the view the preview zooms out of.
//
// Lives on the main loop.
//
//   auto preview = std::make_shared<PreviewController>("file:///tmp/a/report.pdf");
//   auto pages = std::make_shared<PreviewController>(std::vector<std::string>{a, b, c}, 1);  // opens on b
//   controller->present(pages, true);
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/views/label.h"
#include "platform/ui/views/view_controller.h"

namespace zorb::ui {

class PreviewController : public ViewController {
 public:
  explicit PreviewController(std::string url) : urls_{std::move(url)} {}
  // Several files, opened on `index`, which must lie in the list (a
  // presenter that cannot name one opens no preview).
  PreviewController(std::vector<std::string> urls, std::size_t index) : urls_(std::move(urls)), index_(index) {}
  std::string className() const override { return "PreviewController"; }

  // The file shown now; empty for an empty list.
  std::string url() const { return index_ < urls_.size() ? urls_[index_] : std::string(); }
  const std::vector<std::string>& urls() const { return urls_; }
  std::size_t currentPreviewItemIndex() const { return index_; }

  // The view the preview zooms from, asked when it opens; null or unset:
  // the ordinary transition.
  std::function<std::shared_ptr<View>()> zoomSource;

  void loadView() override {
    label_ = std::make_shared<Label>();
    label_->textAlignment = TextAlignment::center;
    label_->setBackgroundColor(Color::system(SystemColor::systemBackground));
    showName();
    setView(label_);
  }
  // The person pages to the file at `index`; an index past the end is
  // ignored.
  void showItem(std::size_t index) {
    if (index >= urls_.size()) return;
    index_ = index;
    showName();
  }
  // The person closes the preview.
  void close() { dismiss(true); }

 private:
  void showName() {
    if (!label_) return;
    const std::string u = url();
    label_->setText(u.substr(u.find_last_of('/') + 1));
  }
  std::vector<std::string> urls_;
  std::size_t index_ = 0;
  std::shared_ptr<Label> label_;
};

}  // namespace zorb::ui
