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

#include <string>
#include <utility>

namespace zorb::ui {

class ViewAccessibility {
 public:
  ViewAccessibility(const ViewAccessibility&) = delete;
  ViewAccessibility& operator=(const ViewAccessibility&) = delete;

  const std::string& accessibilityIdentifier() const { return accessibilityIdentifier_; }
  void setAccessibilityIdentifier(std::string identifier) { accessibilityIdentifier_ = std::move(identifier); }
  const std::string& accessibilityLabel() const { return accessibilityLabel_; }
  void setAccessibilityLabel(std::string label) { accessibilityLabel_ = std::move(label); }
  const std::string& accessibilityValue() const { return accessibilityValue_; }
  void setAccessibilityValue(std::string value) { accessibilityValue_ = std::move(value); }
  const std::string& accessibilityHint() const { return accessibilityHint_; }
  void setAccessibilityHint(std::string hint) { accessibilityHint_ = std::move(hint); }
  bool isAccessibilityElement() const { return isAccessibilityElement_; }
  void setIsAccessibilityElement(bool element) { isAccessibilityElement_ = element; }

 protected:
  ViewAccessibility() = default;
  ~ViewAccessibility() = default;

 private:
  std::string accessibilityIdentifier_;
  std::string accessibilityLabel_;
  std::string accessibilityValue_;
  std::string accessibilityHint_;
  bool isAccessibilityElement_ = false;
};

}  // namespace zorb::ui
