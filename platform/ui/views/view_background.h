// ViewBackground: a view's background colour, an optional colour whose
// changes an active ViewChangeJournal hears (so animators learn of them
// as of the view's other animatable properties).
//
// Lives on the main loop; a member of its view, never copied apart from it.
//
//   view->backgroundColor = Color::white();
//   if (view->backgroundColor) fill(*view->backgroundColor);
#pragma once

#include <optional>

#include "platform/ui/core/color.h"
#include "platform/ui/views/view_change_journal.h"

namespace zorb::ui {

class ViewAppearance;

class ViewBackground {
 public:
  explicit ViewBackground(ViewAppearance& owner) : owner_(owner) {}
  ViewBackground(const ViewBackground&) = delete;

  ViewBackground& operator=(const std::optional<Color>& c) {
    if (ViewChangeJournal::listening() && !(c == value_)) noteChange();
    value_ = c;
    return *this;
  }
  ViewBackground& operator=(const Color& c) { return *this = std::optional<Color>(c); }
  ViewBackground& operator=(std::nullopt_t) { return *this = std::optional<Color>(); }
  ViewBackground& operator=(const ViewBackground& other) { return *this = other.value_; }
  void reset() { *this = std::optional<Color>(); }

  operator const std::optional<Color>&() const { return value_; }
  const std::optional<Color>& get() const { return value_; }
  bool has_value() const { return value_.has_value(); }
  explicit operator bool() const { return value_.has_value(); }
  const Color& operator*() const { return *value_; }
  const Color* operator->() const { return &*value_; }
  const Color& value() const { return value_.value(); }
  Color value_or(const Color& otherwise) const { return value_.value_or(otherwise); }

  friend bool operator==(const ViewBackground& a, const std::optional<Color>& b) { return a.value_ == b; }
  friend bool operator==(const ViewBackground& a, const Color& b) { return a.value_ == b; }

 private:
  // Tells the active journals of the change to the owning view.
  void noteChange();

  ViewAppearance& owner_;
  std::optional<Color> value_;
};

}  // namespace zorb::ui
