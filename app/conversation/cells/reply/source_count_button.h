// SourceCountButton: a capsule of the sources row: up to three small
// overlapping icons and "<count> <title>" ("7 Sources"). A tap runs
// `tapHandler`. Icons come from addresses through the app's image loader;
// an address that is no URL shows a grey globe.
//
// Main loop only; icon loads answer there and are cancelled when the icons
// are replaced or the button goes.
//
//   auto capsule = std::make_shared<SourceCountButton>(loader);
//   capsule->title = "Sources"; capsule->count = 3; capsule->updateLabel();
//   capsule->setIconURLs({"https://icons.example/a.png"});
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/cancellable.h"
#include "platform/ui/views/image_view.h"
#include "platform/ui/views/label.h"
#include "platform/ui/views/view.h"

namespace zorb::image {
class ImageLoader;
}

namespace zorb::conversation {

class SourceCountButton : public ui::View {
 public:
  // `loader` may be null: icons then stay empty.
  explicit SourceCountButton(std::shared_ptr<image::ImageLoader> loader);
  std::string className() const override { return "SourceCountButton"; }

  const std::shared_ptr<ui::Label> label;
  // Holds the icons, each 17 points, overlapping by 4.
  const std::shared_ptr<ui::View> iconStackView;
  const std::vector<std::shared_ptr<ui::ImageView>>& iconImageViews() const { return iconImageViews_; }
  const std::vector<std::string>& visiblesIconsURLs() const { return visiblesIconsURLs_; }
  std::function<void()> tapHandler;
  int count = 0;
  std::string title;

  // "<count> <title>".
  void updateLabel();
  // Replaces the icons unless the addresses are the ones shown.
  void setIconURLs(std::vector<std::string> urls);
  void tapped();

  // Label plus 24, and 16 per icon less 4 per overlap plus 4; at least 32
  // high. The proposal is ignored.
  ui::Size sizeThatFits(ui::Size size) const override;
  ui::Size intrinsicContentSize() const override { return sizeThatFits({}); }
  void layoutSubviews() override;
  void traitCollectionDidChange(const ui::TraitCollection& previous) override;

 private:
  std::shared_ptr<image::ImageLoader> loader_;
  std::vector<std::shared_ptr<ui::ImageView>> iconImageViews_;
  std::vector<std::string> visiblesIconsURLs_;
  runtime::CancellableSet loads_;
};

}  // namespace zorb::conversation
