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
// Every change of what a view draws, or of where and how it is drawn
// (geometry, alpha, hidden, clipping, layer, colours, subviews and their
// order, traits), stamps the view and its ancestors with a new drawing
// generation: a frame's sketch that saw a subtree at the generation it
// still has may take its drawing as it was (DamageTracker). A change of the
// view itself also stamps its own drawing generation, which a change below
// it leaves as it was: a view that draws nothing itself, above a change,
// is passed through without being sketched again.
//
//   card->setBackgroundColor(Color::white());
//   card->layer().cornerRadius = 12;
//   card->setAlpha(0.5);
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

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
  void setClipsToBounds(bool c);
  // Handing out the layer to change counts as a change of it.
  Layer& layer() {
    noteDrawingChange();
    return layer_;
  }
  const Layer& layer() const { return layer_; }
  // The superview's when not set, the system blue at the root.
  Color tintColor() const;
  // The view's own, without the superview's.
  const std::optional<Color>& ownTintColor() const { return tintColor_; }
  void setTintColor(std::optional<Color> c);
  // None by default: the view fills nothing of its own.
  const std::optional<Color>& backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(const std::optional<Color>& c);
  // How an image or drawn content fills the bounds.
  ContentMode contentMode() const { return contentMode_; }
  void setContentMode(ContentMode m);

  // The drawing generation of this view's subtree: it grows whenever the
  // view or one below it changes anything its drawing reads (see above).
  std::uint64_t drawingGeneration() const { return drawingGeneration_; }
  // The generation of the last change of the view itself (what it draws,
  // where and how it is drawn): changes below it leave it as it was. (Its
  // subviews, which may come and go without it, are walked anew.)
  std::uint64_t ownDrawingGeneration() const { return ownDrawingGeneration_; }
  // The generation of the last change of the view's own look: of what it
  // draws itself, not where it stands nor how faded (its bounds, centre,
  // transform and alpha leave it as it was).
  std::uint64_t lookGeneration() const { return lookGeneration_; }
  // Stamps this view and its ancestors with a new generation. Views whose
  // drawing reads state of their own call it when that state changes.
  void noteDrawingChange();
  // noteDrawingChange for a change of where the view stands or of its
  // alpha: its look generation stays.
  void noteDrawingMove();
  // Stamps every view of the subtree (what they all read changed: the
  // window's text measurer).
  void noteSubtreeDrawingChange();
  // Starts a frame's sketch: the generations handed out from here on are
  // newer than any the sketch sees. (A change then stamps ancestors only
  // up to one already stamped since the last sketch began: its own
  // ancestors were stamped with it.)
  // First asks every polled view (below) whether its drawing changed.
  static void beginDrawingSketch();
  // Asks every polled view whether its drawing changed, and notes the
  // changes (a sketch's beginning does it too): the generations then tell
  // of every change of a view that reports its changes.
  static void pollDrawingChanges();
  // The newest generation handed out to any view: while it stays, no view
  // anywhere changed what or where it draws.
  static std::uint64_t latestDrawingGeneration() { return generations_; }
  // The one view that changed alone since the last markDrawingChanges():
  // every generation handed out since then stamped a change of it (none
  // when nothing changed, or something else did too). A frame in which a
  // pulsing ring moved, and nothing else, can be told without sketching.
  static const View* soleDrawingChange();
  static void markDrawingChanges();

 protected:
  ViewAppearance() = default;
  ~ViewAppearance();

  // A view whose drawing reads public settings assigned without its
  // knowing can still be taken as it was by a frame's sketch: it is
  // polled. It calls pollDrawing() once (in its constructor); each sketch
  // then begins by asking it View::drawingChangedSincePoll(), and notes a
  // change of its drawing when it answers true.
  void pollDrawing();

 private:
  friend class View;

  View& self();
  const View& self() const;

  static inline std::uint64_t generations_ = 0;
  static inline std::uint64_t sketchedGeneration_ = 0;
  static inline std::vector<ViewAppearance*> polled_;
  static inline std::uint64_t markedGeneration_ = 0;
  static inline const ViewAppearance* soleChange_ = nullptr;
  static inline std::uint64_t soleChanges_ = 0;
  void stampDrawing(bool look);
  bool isPolled_ = false;

  // Written by every change of the drawing, a move among them: beside the
  // geometry a placement writes, rather than past the layer, so that
  // moving a view touches no line of it beyond those. A view made anew is
  // at a generation no sketch has seen.
  std::uint64_t drawingGeneration_ = ++generations_;
  std::uint64_t ownDrawingGeneration_ = drawingGeneration_;
  std::uint64_t lookGeneration_ = drawingGeneration_;
  // Read for its anchor point by every geometry reading.
  Layer layer_;  // its anchor point first
  double alpha_ = 1;
  std::optional<Color> tintColor_;
  std::optional<Color> backgroundColor_;
  ContentMode contentMode_ = ContentMode::scaleToFill;
};

}  // namespace zorb::ui
