// ArtifactView: the inline card of an artifact (a document or code file the
// assistant writes into the reply). While the artifact streams it shows a
// spinning ring and the newest lines of its content scrolling by; when it
// is complete, an icon for its media type, its title and its type. Every
// version applied is published to the reply's view model (one entry per
// artifact id, holding the newest content), and a tap sends the artifact's
// id on the view model's activation subject.
//
// Lives on the main loop.
//
//   auto card = std::make_shared<ArtifactView>(viewModel, component);
//   card->handleTap();   // viewModel->activateRawArtifactID receives the id
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/markdown/content/markdown_content.h"
#include "app/markdown/raw_artifact.h"
#include "platform/ui/core/edge_insets.h"
#include "platform/ui/views/view.h"

namespace zorb::ui {
class ImageView;
class Label;
}  // namespace zorb::ui

namespace zorb::markdown {

class CircularProgressView;
class MarkdownContentViewModel;
class ScrollingLinesAnimationView;

class ArtifactView : public ui::View, public MarkdownContent {
 public:
  ArtifactView(std::shared_ptr<MarkdownContentViewModel> viewModel, const ViewComponent& component);
  std::string className() const override { return "ArtifactView"; }

  const std::shared_ptr<MarkdownContentViewModel> markdownContentViewModel;
  const ui::EdgeInsets padding{16, 16, 16, 16};
  static constexpr double kSpacing = 4;
  static constexpr double kVerticalSpacing = 3;
  static constexpr double kImageSize = 28;

  const std::optional<RawArtifact>& rawArtifact() const { return rawArtifact_; }
  ui::Label& titleLabel() { return *titleLabel_; }
  ui::Label& typeLabel() { return *typeLabel_; }
  ui::ImageView& iconView() { return *iconView_; }
  CircularProgressView& circularProgressView() { return *circularProgressView_; }
  ScrollingLinesAnimationView& scrollingLinesAnimationView() { return *scrollingLinesAnimationView_; }
  // The symbol that stands for a media type.
  static std::string symbolName(const std::string& kind);

  const ViewComponent& component() const override { return component_; }
  void update(const ViewComponent& component, bool animated) override;
  void handleTap();

  ui::Size sizeThatFits(ui::Size size) const override;
  void layoutSubviews() override;
  void traitCollectionDidChange(const ui::TraitCollection& previous) override;

 private:
  void apply(const component::Artifact& artifact);

  std::optional<RawArtifact> rawArtifact_;
  ViewComponent component_{component::Artifact{.isGenerating = true}, 0};
  std::shared_ptr<ui::View> backgroundView_;
  std::shared_ptr<ui::View> borderView_;
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::Label> typeLabel_;
  std::shared_ptr<ui::ImageView> iconView_;
  std::shared_ptr<CircularProgressView> circularProgressView_;
  std::shared_ptr<ScrollingLinesAnimationView> scrollingLinesAnimationView_;
};

}  // namespace zorb::markdown
