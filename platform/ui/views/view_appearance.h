// ViewAppearance: how a view draws, apart from where it lies: its alpha,
// its layer (corners, border, shadow, mask, clipping, z position),
// background and tint colours and how its content fills it. Whether it is
// hidden is kept with its place in the tree (ViewHierarchy), which every
// walk over the tree reads.
//
// Lives on the main loop (checked in builds with checks on), as a part of
// its View and never apart from it. Changes of alpha and background colour
// are told to an active ViewChangeJournal, so animators learn of them.
//
//   card->setBackgroundColor(Color::white());
//   card->layer().cornerRadius = 12;
//   card->setAlpha(0.5);
#pragma once

#include <optional>

#include "platform/ui/core/color.h"
#include "platform/ui/views/layer.h"

namespace zorb::ui {

class View;

enum class ContentMode {
  scaleToFill,
  scaleAspectFit,
  scaleAspectFill,
  redraw,
  center,
  top,
  bottom,
  left,
  right,
  topLeft,
  topRight,
  bottomLeft,
  bottomRight,
};

class ViewAppearance {
 public:
  ViewAppearance(const ViewAppearance&) = delete;
  ViewAppearance& operator=(const ViewAppearance&) = delete;

  // Kept between 0 and 1.
  double alpha() const { return alpha_; }
  void setAlpha(double a);
  bool clipsToBounds() const { return layer_.masksToBounds; }
  void setClipsToBounds(bool c) { layer_.masksToBounds = c; }
  Layer& layer() { return layer_; }
  const Layer& layer() const { return layer_; }
  // The superview's when not set, the system blue at the root.
  Color tintColor() const;
  void setTintColor(std::optional<Color> c);
  // None by default: the view fills nothing of its own.
  const std::optional<Color>& backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(const std::optional<Color>& c);
  // How an image or drawn content fills the bounds.
  ContentMode contentMode() const { return contentMode_; }
  void setContentMode(ContentMode m) { contentMode_ = m; }

 protected:
  ViewAppearance() = default;
  ~ViewAppearance() = default;

 private:
  friend class View;

  View& self();
  const View& self() const;

  // Read for its anchor point by every geometry reading.
  Layer layer_;  // its anchor point first
  double alpha_ = 1;
  std::optional<Color> tintColor_;
  std::optional<Color> backgroundColor_;
  ContentMode contentMode_ = ContentMode::scaleToFill;
};

}  // namespace zorb::ui
