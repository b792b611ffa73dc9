// CitationPillView: the small rounded pill a citation shows as: the
// source's short name in a faint grey capsule with a hairline border, 8
// points of padding on the left, 6 on the right and 3 above and below. Pills
// are drawn once into pictures (`snapshot`) that the text carries; no live
// pill stays in the text.
//
// Lives on the main loop.
//
//   CitationPillView pill("example.com");
//   pill.configure(ui::Font::preferred(ui::TextStyle::caption2));
//   ui::Size size = pill.intrinsicContentSize();
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/core/font.h"
#include "platform/ui/core/image.h"
#include "platform/ui/core/trait_collection.h"
#include "platform/ui/views/view.h"

namespace zorb::ui {
class FreeTypeTextMeasurer;
class Label;
}  // namespace zorb::ui

namespace zorb::markdown {

class CitationManager;

class CitationPillView : public ui::View {
 public:
  // `sizes` keeps the measured sizes across pills (none: measured each
  // time); it outlives the pill.
  explicit CitationPillView(std::string title, CitationManager* sizes = nullptr);
  std::string className() const override { return "CitationPillView"; }

  const std::string title;
  ui::Label& label() { return *label_; }

  void configure(const ui::Font& font);
  // The label's size plus the padding; measured once per title and font
  // size in `sizes`.
  ui::Size intrinsicContentSize() const override;
  void layoutSubviews() override;

  // The pill laid out at its size and drawn for `traits`; none when
  // nothing could be drawn.
  std::optional<ui::Image> snapshot(const ui::TraitCollection& traits, const ui::FreeTypeTextMeasurer* fonts,
                                    double scale);

 private:
  CitationManager* sizes_;
  std::shared_ptr<ui::Label> label_;
};

}  // namespace zorb::markdown
