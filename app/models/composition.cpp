/*
 * Splits a composition's attachments by one shared predicate, so each lands in exactly one of the
 * two lists, and maps actions to raw strings and back through one table.
 */
#include "app/models/composition.h"

#include <array>

#include "app/models/text_utils.h"

namespace zorb::models {

namespace {
bool isTemplate(const MessageAttachment& a) { return a.source && a.source->isTemplate(); }

// Indexed by the enum's value, so the order must match the CompositionAction declaration: camera
// is 3 and reads "camera". A case added to the enum needs an entry here at the same position.
constexpr std::array<std::string_view, 6> kActionRawValues{"makeImage", "editImage", "makeApp",
                                                           "camera",    "photos",    "files"};
}  // namespace

Composition::Composition() : id(newUUIDString()) {}

bool Composition::isEmpty() const { return isBlank(text) && attachments.empty(); }

std::vector<MessageAttachment> Composition::templateAttachments() const {
  std::vector<MessageAttachment> out;
  for (const auto& a : attachments) {
    if (isTemplate(a)) out.push_back(a);
  }
  return out;
}

std::vector<MessageAttachment> Composition::nonTemplateAttachments() const {
  std::vector<MessageAttachment> out;
  for (const auto& a : attachments) {
    if (!isTemplate(a)) out.push_back(a);
  }
  return out;
}

// Clears the properties one by one, since assigning a fresh Properties would also drop the
// capability.
void Composition::reset() {
  id = newUUIDString();
  text.clear();
  attachments.clear();
  properties.isEditing = false;
  properties.isEditingImage = false;
  properties.toolOverrides = ToolOverrides{};
}

std::string_view rawValue(CompositionAction action) {
  return kActionRawValues[static_cast<std::size_t>(action)];
}

std::optional<CompositionAction> compositionActionFromRawValue(std::string_view raw) {
  for (std::size_t i = 0; i < kActionRawValues.size(); ++i) {
    if (kActionRawValues[i] == raw) return static_cast<CompositionAction>(i);
  }
  return std::nullopt;
}

}  // namespace zorb::models
