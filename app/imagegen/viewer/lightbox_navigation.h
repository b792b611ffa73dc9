// LightboxNavigation: going deeper from a lightbox and back: a tile's item
// in a lightbox on top (with the close button), an image of the edit
// conversation in a lightbox of its own, the favourites library; the back
// and close buttons; and the answers to the lightboxes and the library
// this one presents, which make it the current lightbox again.
//
// Owned by its `LumoraLightboxViewController`, which it refers to; main
// loop only. The screens it presents hold it weakly, through the lightbox.
//
//   auto nested = lightbox->navigation().openNestedLightbox(tile);
//   nested->navigation().tappedDismiss();
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/imagegen/viewer/lumora_library_view_controller_delegate.h"
#include "app/imagegen/viewer/lumora_lightbox_view_controller_delegate.h"
#include "app/models/generated_image.h"
#include "platform/ui/core/image.h"

namespace zorb::imagegen {

class LightboxNavigation : public LumoraLightboxViewControllerDelegate, public LumoraLibraryViewControllerDelegate {
 public:
  explicit LightboxNavigation(LumoraLightboxViewController& lightbox);

  // Opens a tile's item in a lightbox on top of this one (with the close
  // button); none when nothing opened.
  std::shared_ptr<LumoraLightboxViewController> openNestedLightbox(const LumoraImage& item);
  // Opens an image of the edit conversation; an error text when it cannot.
  std::optional<std::string> openGeneratedImage(const models::GeneratedImage& generated,
                                                std::optional<ui::Image> picture, double aspectRatio);
  std::shared_ptr<LumoraLightboxViewController> presentLightbox(const LumoraImage& item);
  std::string resolveGeneratedImageURL(const std::string& text) const;
  // Pauses the players and presents the library above the lightbox.
  void openLibrary();
  void tappedBack();
  void tappedDismiss();
  // The feed's prompt state and the displayed item are this lightbox's again.
  void restoreAsCurrentLightbox();

  void lightboxDidLike(const LumoraImage& item, bool isVideo) override;
  void lightboxDidUnlike(const LumoraImage& item) override;
  void lightboxWillClose() override;
  void lightboxDidClose(LumoraLightboxViewController& lightbox) override;
  void libraryWillClose(ui::ViewController&) override { resumeAfterLibrary(); }
  void libraryDidClose(ui::ViewController&) override { resumeAfterLibrary(); }
  void resumeAfterLibrary();

  // The navigation as the delegate of the screens the lightbox presents; it
  // shares the lightbox's life.
  std::shared_ptr<LightboxNavigation> shared();

 private:
  std::shared_ptr<LumoraLightboxViewController> makeChild(const LumoraImage& item, bool hasParent);

  LumoraLightboxViewController& lightbox_;
};

}  // namespace zorb::imagegen
