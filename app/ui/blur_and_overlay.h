// Small visual building blocks: a blur whose radius animates, content drawn
// over a view in light appearance and punched out of it in dark appearance,
// and icons named either as system symbols or as asset images.
//
// Build declarative nodes; used on the main loop.
//
//   Node add = BlurModifier(plus, isBusy ? 6 : 0);
//   Node button = OverlayInLightCutHoleInDark(Circle().fill(white), ImageNode(icon));
//   Node mic = IconName::system("mic.fill").iconImage(catalogue);
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/ui/core/image.h"
#include "platform/ui/declarative/node.h"

namespace zorb::appui {

// `content` blurred by `radius` points (not opaque at the edges); inside an
// animation the radius moves with it.
ui::Node BlurModifier(ui::Node content, double radius);

// Light appearance: `overlay` drawn centred over `content`. Dark: `content`
// with `overlay`'s shape cut out of it, so what lies behind shows through.
ui::Node OverlayInLightCutHoleInDark(ui::Node content, ui::Node overlay);

// The images an app can name: its symbols and its asset catalogue.
struct ImageCatalogue {
  std::function<std::optional<ui::Image>(const std::string&)> symbol;
  std::function<std::optional<ui::Image>(const std::string&)> asset;
};

struct IconName {
  enum class Kind { system, image };
  Kind kind = Kind::system;
  std::string name;

  static IconName system(std::string name) { return {Kind::system, std::move(name)}; }
  static IconName image(std::string name) { return {Kind::image, std::move(name)}; }

  // The icon as a template image (it takes the foreground colour); an empty
  // image when the catalogue has no such name.
  ui::Image image(const ImageCatalogue& catalogue) const;
  ui::Node iconImage(const ImageCatalogue& catalogue) const;
  bool operator==(const IconName&) const = default;
};

}  // namespace zorb::appui
