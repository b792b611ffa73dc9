// PreviewController: the system's full-screen file preview of one file.
// Headless it shows the file's name; a test or tool stands in for the
// person with `close`, which dismisses it.
//
// Lives on the main loop.
//
//   auto preview = std::make_shared<PreviewController>("file:///tmp/a/report.pdf");
//   controller->present(preview, true);
#pragma once

#include <string>

#include "platform/ui/views/label.h"
#include "platform/ui/views/view_controller.h"

namespace zorb::ui {

class PreviewController : public ViewController {
 public:
  explicit PreviewController(std::string url) : url_(std::move(url)) {}
  std::string className() const override { return "PreviewController"; }

  const std::string& url() const { return url_; }

  void loadView() override {
    auto label = std::make_shared<Label>();
    label->setText(url_.substr(url_.find_last_of('/') + 1));
    label->textAlignment = TextAlignment::center;
    label->backgroundColor = Color::system(SystemColor::systemBackground);
    setView(label);
  }
  // The person closes the preview.
  void close() { dismiss(true); }

 private:
  std::string url_;
};

}  // namespace zorb::ui
