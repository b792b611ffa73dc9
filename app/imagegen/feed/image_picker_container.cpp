/*
 * Holds the picker's state and turns a list of chosen identifiers into loaded pictures.
 * didFinishPicking posts one load per identifier to the pool, and the last one to end sends
 * deliver to the main loop, which hands over the pictures and dismisses. The first result sets
 * picked_, and later results are ignored.
 */
#include "app/imagegen/feed/image_picker_container.h"

#include <atomic>
#include <mutex>

namespace zorb::imagegen {

ImagePickerContainer::ImagePickerContainer(runtime::MainLoop& loop, runtime::ThreadPool& pool, Services services)
    : loop_(loop), pool_(pool), services_(std::move(services)), self_(std::make_shared<ImagePickerContainer*>(this)) {}

void ImagePickerContainer::viewDidLoad() {
  loop_.assertCurrent();
  selectionLimit_ = 1;
  showsSelectButton_ = services_.allowMultiUpload && services_.allowMultiUpload();
}

void ImagePickerContainer::selectOverlayTapped() {
  loop_.assertCurrent();
  showsSelectButton_ = false;
  selectionLimit_ = kMultipleSelectionLimit;
}

void ImagePickerContainer::closeTapped() {
  loop_.assertCurrent();
  if (services_.dismiss) services_.dismiss();
  if (onCancel) onCancel();
}

void ImagePickerContainer::didFinishPicking(const std::vector<std::string>& identifiers) {
  loop_.assertCurrent();
  if (picked_) return;
  picked_ = true;
  if (identifiers.empty()) {
    if (onCancel) onCancel();
    if (services_.dismiss) services_.dismiss();
    return;
  }
  struct Gathering {
    std::mutex mutex;
    std::vector<std::pair<std::string, ui::Image>> items;
    std::atomic<std::size_t> remaining;
  };
  auto gathering = std::make_shared<Gathering>();
  // The full count is set before the first post; counting up while posting could let an early load
  // reach zero too soon.
  gathering->remaining = identifiers.size();
  // The weak pointer to self_ tells deliver whether the container still exists; if not, the
  // pictures are dropped.
  auto deliver = [weak = std::weak_ptr<ImagePickerContainer*>(self_), gathering] {
    auto self = weak.lock();
    if (!self) return;
    auto& me = **self;
    if (me.onPickedImages) me.onPickedImages(std::move(gathering->items));
    if (me.services_.dismiss) me.services_.dismiss();
  };
  for (const auto& id : identifiers) {
    pool_.post([id, gathering, deliver, loop = &loop_, load = services_.loadImage] {
      if (auto picture = load ? load(id) : std::nullopt) {
        std::lock_guard lock(gathering->mutex);
        gathering->items.emplace_back(id, std::move(*picture));
      }
      // Failed loads count down too, so delivery happens even when no photo loaded, then with an
      // empty list.
      if (--gathering->remaining == 0) loop->async(deliver);
    });
  }
}

}  // namespace zorb::imagegen
