// ToolbarViewModel: what this layer uses of the chat screen's toolbar state:
// the animation namespace of the composer's model button, which signing out
// clears. The toolbar implements it with the rest of its state; whoever
// creates the chat view model hands one in.
//
// Lives on the main loop.
//
//   toolbar.setModelSelectorNamespaceID(std::nullopt);
#pragma once

#include <optional>
#include <string>

namespace zorb::chat {

class ToolbarViewModel {
 public:
  virtual ~ToolbarViewModel() = default;

  // The namespace of the model button, the anchor of the model picker
  // popover; none until the button stores it.
  virtual std::optional<std::string> modelSelectorNamespaceID() const = 0;
  virtual void setModelSelectorNamespaceID(std::optional<std::string> id) = 0;
};

}  // namespace zorb::chat
