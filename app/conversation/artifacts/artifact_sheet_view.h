// The artifact sheet: one artifact of a reply in full, followed while the
// reply streams. The title (or "Artifact" until the artifact arrives) and a
// close button head it; the content is highlighted code, verbatim text,
// rendered markdown, or for HTML, SVG and LaTeX artifacts a preview chosen
// with the Code/Preview control; a bottom bar copies the content and shares
// it (or the compiled PDF once the LaTeX preview has saved it).
//
// ArtifactSheetView follows a MarkdownViewModel's artifacts and makes its own
// sheet model; ArtifactSheetViewNew follows a reply content view's model and
// shares the reply cell's sheet model. The previews: HTMLView (the page as
// written, in the web view), SVGWebView (the drawing resized to fill it,
// scripts off), ArtifactPDFPreviewView (compiled once the reply has ended,
// pages stacked at the view's width).
//
// Nodes; main loop. The views read the ArtifactViewServices of their
// environment.
//
//   Node sheet = ArtifactSheetView(markdownViewModel, "a1", /*isFinished=*/true);
#pragma once

#include <memory>
#include <string>

#include "app/conversation/artifacts/artifact_sheet_model.h"
#include "app/markdown/content/markdown_content_view_model.h"
#include "app/markdown/markdown_view_model.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/declarative/node.h"

namespace zorb::conversation::artifacts {

ui::Node HTMLView(std::string htmlString);
ui::Node SVGWebView(std::string svg);
// The pages of a PDF stacked at the view's width, scrolling; an empty view
// when the bytes are not a PDF.
ui::Node PDFPagesView(std::string data);
ui::Node ArtifactPDFPreviewView(std::shared_ptr<ArtifactSheetViewModel> model, markdown::RawArtifact artifact,
                                bool isFinished);

// The sheet over any artifact list (the form both variants share).
ui::Node ArtifactSheetContent(runtime::CurrentValuePublisher<std::vector<markdown::RawArtifact>> artifacts,
                              std::string id, std::shared_ptr<ArtifactSheetViewModel> model,
                              std::function<bool()> isFinished, int segment = 1);

ui::Node ArtifactSheetView(std::shared_ptr<markdown::MarkdownViewModel> markdownViewModel, std::string id,
                           bool isFinished);
ui::Node ArtifactSheetViewNew(std::shared_ptr<markdown::MarkdownContentViewModel> markdownContentViewModel,
                              std::shared_ptr<ArtifactSheetViewModel> model, std::string id);

}  // namespace zorb::conversation::artifacts
