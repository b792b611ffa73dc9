// ViewAccessibility: what assistive technologies and tests read of a view:
// its identifier, label, value and hint, and whether it is an element of
// its own.
//
// Lives on the main loop, as a part of its View and never apart from it.
// Plain settings: nothing else follows from setting them.
//
//   button->accessibilityIdentifier = "sendButton";
//   button->accessibilityLabel = "Send";
#pragma once

#include <string>

namespace zorb::ui {

class ViewAccessibility {
 public:
  ViewAccessibility(const ViewAccessibility&) = delete;
  ViewAccessibility& operator=(const ViewAccessibility&) = delete;

  std::string accessibilityIdentifier;
  std::string accessibilityLabel;
  std::string accessibilityValue;
  std::string accessibilityHint;
  bool isAccessibilityElement = false;

 protected:
  ViewAccessibility() = default;
  ~ViewAccessibility() = default;
};

}  // namespace zorb::ui
