// CheckboxView: the task-list box of a list item in the oldest renderer
// (OldRenderer), shown in place of the item's number or bullet. A tap writes the markdown
// source back with the item's box flipped and hands the whole new source to
// the renderer's edit handler.
//
// Threading: main loop (taps arrive there; the handler is called there,
// synchronously). Holds no state of its own: it is rebuilt from the document
// on every rendering, so the box shows the new state only once the new
// source has been parsed again.
//
//   CheckboxView box{item, source, [&](std::string edited) { setText(edited); }};
//   if (auto look = box.appearance()) ...;   // "circle" / "checkmark.circle.fill"
//   Node marker = box.body();                 // a tap toggles
//   box.toggleCheckbox();
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/markdown/markup.h"
#include "platform/ui/declarative/node.h"

namespace zorb::markdown {

class CheckboxView {
 public:
  // How the box is drawn; absent for an item without a box (nothing is drawn
  // and nothing takes taps).
  enum class Tint { secondary, accent };
  struct Appearance {
    std::string symbolName;  // "circle" or "checkmark.circle.fill"
    Tint tint = Tint::secondary;
    friend bool operator==(const Appearance&, const Appearance&) = default;
  };

  CheckboxView(markup::Markup listItem, std::string text, std::function<void(std::string)> handler);

  std::optional<Appearance> appearance() const;

  // The box as a declarative view: its symbol (secondary label colour, or
  // the accent colour when ticked) at the surrounding font's size, taking
  // single taps; an empty view for an item without a box.
  ui::Node body() const;

  // A single tap: rewrites the item's source lines with the opposite box and
  // calls the handler once with the whole new text. Does nothing when the
  // item has no source range or its lines do not lie within `text`.
  void toggleCheckbox() const;

  // The rewrite itself: `text` with the lines of `listItem` replaced by the
  // item rendered with its box flipped; absent when the lines do not fit.
  static std::optional<std::string> toggledSource(const markup::Markup& listItem, std::string_view text);

 private:
  markup::Markup listItem_;
  std::string text_;
  std::function<void(std::string)> handler_;
};

}  // namespace zorb::markdown
