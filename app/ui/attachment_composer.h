// AttachmentComposer: what the shared controls need of the composer's state
// (the message being composed): reading the composition, writing it back
// (each write is one update its observers see), the text field's model
// (to give the text view the keyboard focus), the app's attachment store
// and the photo-picker items already attached. The composer installs itself as an environment object
// of this type above its attachment row.
//
// Lives on the main loop.
//
//   Node row = HStack(tiles).environmentObject<AttachmentComposer>(compositionManager);
#pragma once

#include <memory>
#include <vector>

#include "app/models/composition.h"
#include "app/ui/resizable_text_field_model.h"
#include "platform/ui/declarative/node.h"

namespace zorb::appui {

class AttachmentAssetStore;

class AttachmentComposer {
 public:
  virtual ~AttachmentComposer() = default;

  virtual const models::Composition& composition() const = 0;
  virtual void setComposition(models::Composition composition) = 0;
  virtual ResizableTextFieldModel& resizableTextFieldModel() = 0;
  // The store the composer hands its attachments to; none: attachments are
  // not loaded (a composer without one).
  virtual std::shared_ptr<AttachmentAssetStore> attachmentAssetStore() const { return nullptr; }

  // The photo-picker items of the attachments that came from the photo
  // picker, in attachment order.
  std::vector<models::PhotosPickerItem> photosPickerSelection() const {
    std::vector<models::PhotosPickerItem> items;
    for (const auto& a : composition().attachments) {
      if (a.source) {
        if (const auto* item = a.source->pickerItem()) items.push_back(*item);
      }
    }
    return items;
  }
};

// Corner radius of the composer's attachment chips and template tiles.
inline const ui::EnvironmentKey<double>& attachmentCornerRadiusKey() {
  static const ui::EnvironmentKey<double> key{"AttachmentCornerRadiusKey", 20};
  return key;
}

}  // namespace zorb::appui
