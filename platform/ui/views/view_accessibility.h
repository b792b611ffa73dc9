// ViewAccessibility: what assistive technologies and tests read of a view:
// its identifier, label, value and hint, and whether it is an element of
// its own.
//
// Lives on the main loop, as a part of its View and never apart from it.
// Plain settings: nothing else follows from setting them.
//
//   button->setAccessibilityIdentifier("sendButton");
//   button->setAccessibilityLabel("Send");
#pragma once

#include <memory>
#include <string>
#include <utility>

namespace zorb::ui {

class ViewAccessibility {
 public:
  ViewAccessibility(const ViewAccessibility&) = delete;
  ViewAccessibility& operator=(const ViewAccessibility&) = delete;

  const std::string& accessibilityIdentifier() const { return texts().identifier; }
  void setAccessibilityIdentifier(std::string identifier) { setAccessibilityText(&Texts::identifier, std::move(identifier)); }
  const std::string& accessibilityLabel() const { return texts().label; }
  void setAccessibilityLabel(std::string label) { setAccessibilityText(&Texts::label, std::move(label)); }
  const std::string& accessibilityValue() const { return texts().value; }
  void setAccessibilityValue(std::string value) { setAccessibilityText(&Texts::value, std::move(value)); }
  const std::string& accessibilityHint() const { return texts().hint; }
  void setAccessibilityHint(std::string hint) { setAccessibilityText(&Texts::hint, std::move(hint)); }
  bool isAccessibilityElement() const { return isAccessibilityElement_; }
  void setIsAccessibilityElement(bool element) { isAccessibilityElement_ = element; }

 protected:
  ViewAccessibility() = default;
  ~ViewAccessibility() = default;

 private:
  // The texts, held apart once one is set: most views have none, and a
  // pass over a large tree reads past these fields of every view.
  struct Texts {
    std::string identifier;
    std::string label;
    std::string value;
    std::string hint;
  };
  const Texts& texts() const {
    static const Texts kNone;
    return texts_ ? *texts_ : kNone;
  }
  // Sets one of the texts; an empty one on a view with none leaves it
  // without.
  void setAccessibilityText(std::string Texts::*field, std::string text) {
    if (!texts_) {
      if (text.empty()) return;
      texts_ = std::make_unique<Texts>();
    }
    (*texts_).*field = std::move(text);
  }

  std::unique_ptr<Texts> texts_;
  bool isAccessibilityElement_ = false;
};

}  // namespace zorb::ui
