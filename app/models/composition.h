// Composition: the message the user is composing: its text, its attachments
// (real ones and the composer's template tiles) and the switches that go out
// with it. The composer publishes one composition and changes it as the user
// types; the input bar asks `isEmpty` whether there is anything to send.
//
// Plain value; equality over all fields. Properties also hash over all fields.
//
//   Composition c;
//   c.text = "Hello";
//   c.properties.capability = Composition::Properties::Capability::think;
//   c.reset();  // new id, empty text and attachments; the capability stays
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/models/hasher.h"
#include "app/models/message_attachment.h"
#include "app/models/tool_overrides.h"

namespace zorb::models {

struct Composition {
  struct Properties {
    enum class Capability { plumbex, plumbexer, think };

    bool isEditing = false;
    bool isEditingImage = false;
    std::optional<Capability> capability;
    ToolOverrides toolOverrides;

    friend bool operator==(const Properties&, const Properties&) = default;
    void hashInto(Hasher& h) const {
      h.combine(isEditing);
      h.combine(isEditingImage);
      h.combine(capability.has_value());
      if (capability) h.combine(static_cast<unsigned>(*capability));
      h.combine(toolOverrides);
    }
  };

  // A composition with a fresh id and everything else empty.
  Composition();

  std::string id;
  std::string text;
  std::vector<MessageAttachment> attachments;
  Properties properties;

  // Blank text (white space and line breaks only) and no attachments.
  bool isEmpty() const;
  // The attachments whose source is a template tile, in order.
  std::vector<MessageAttachment> templateAttachments() const;
  // Every other attachment, those without a source included, in order.
  std::vector<MessageAttachment> nonTemplateAttachments() const;

  // Starts the next message: a new id, empty text and attachments, editing
  // flags off, tool switches unset. The chosen capability stays selected.
  void reset();

  friend bool operator==(const Composition&, const Composition&) = default;
};

// The actions offered above the input bar; raw values are the case names.
enum class CompositionAction { makeImage, editImage, makeApp, camera, photos, files };

std::string_view rawValue(CompositionAction action);
// The action whose raw value equals `raw` exactly; none otherwise.
std::optional<CompositionAction> compositionActionFromRawValue(std::string_view raw);

}  // namespace zorb::models
