// LaTeXSVGView: one block formula of a reply, typeset off the main loop and
// shown as a template image (drawn in the current foreground colour) at its
// natural size: centred when it fits the offered width, in a horizontal
// scroll view when it is wider. Until the first image arrives it is a blank
// area of `minimumHeight`.
//
// Renders run on the given background pool through the typesetter's cached
// display images; the image is written back on the main loop. A render that
// fails leaves the view as it was; an answer for a destroyed view is dropped.
//
// Lives on the main loop.
//
//   LaTeXSVGView view(loop, pool, typesetter, {"\\frac{a}{b}", true}, 30);
//   view.onAppear();
//   ... view.image() once the loop has served the answer.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "app/markdown/formula_typesetter.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/thread_pool.h"
#include "platform/ui/core/image.h"

namespace zorb::markdown {

struct DisplayedLaTeX {
  std::string latexString;
  bool isFinal = true;
  friend bool operator==(const DisplayedLaTeX&, const DisplayedLaTeX&) = default;
};

class LaTeXSVGView {
 public:
  // The placement of the content for an offered width.
  struct Layout {
    bool scrolls = false;  // wider than offered: a horizontal scroll view
    double height = 0;     // the image's height, or the minimum while blank
    friend bool operator==(const Layout&, const Layout&) = default;
  };
  struct MenuItem {
    std::string title;
    std::string systemImage;
  };

  LaTeXSVGView(runtime::MainLoop& loop, runtime::ThreadPool& pool, FormulaTypesetter typesetter,
               DisplayedLaTeX displayedLaTeX, double minimumHeight);
  ~LaTeXSVGView();
  LaTeXSVGView(const LaTeXSVGView&) = delete;
  LaTeXSVGView& operator=(const LaTeXSVGView&) = delete;

  // Shown: renders unless an image already exists.
  void onAppear();
  // A new formula (or final flag): rendered whether or not an image exists;
  // the old image stays until the new one arrives.
  void setDisplayedLaTeX(DisplayedLaTeX value);
  // Schedules a render of `text`; the flag takes no part in it.
  void render(std::string text, bool isFinal);

  Layout layout(double availableWidth) const;
  const std::optional<ui::Image>& image() const { return image_; }
  const DisplayedLaTeX& displayedLaTeX() const { return displayedLaTeX_; }

  // The context menu: "Copy LaTeX" then "Copy Image".
  static const std::array<MenuItem, 2>& menuItems();
  // What each item puts on the pasteboard.
  const std::string& copyLaTeX() const { return displayedLaTeX_.latexString; }
  const std::optional<ui::Image>& copyImage() const { return image_; }

 private:
  runtime::MainLoop& loop_;
  runtime::ThreadPool& pool_;
  std::shared_ptr<const FormulaTypesetter> typesetter_;
  DisplayedLaTeX displayedLaTeX_;
  double minimumHeight_;
  std::optional<ui::Image> image_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zorb::markdown
