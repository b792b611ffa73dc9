// ArtifactSheetViewModel: what an artifact sheet shares with its LaTeX
// preview and with whatever opened it: the PDFs the preview compiled (kept
// per artifact, keyed by the artifact's id and content, each with the file
// saved for sharing) and whether the message holding the artifact has
// stopped streaming.
//
// SheetContent says what the sheet shows for an artifact in each position
// of its Code/Preview control.
//
// Main loop only. A reply cell keeps one model for its lifetime and hands it
// to every sheet it opens; a sheet of the declarative reply view makes its
// own.
//
//   auto model = std::make_shared<ArtifactSheetViewModel>();
//   model->setFinished(isFinishedState(message.state));
//   auto content = sheetContent(artifact, 1);   // {html} for text/html
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "app/markdown/raw_artifact.h"
#include "app/models/message.h"
#include "platform/ui/declarative/state.h"

namespace zorb::conversation::artifacts {

// The cache key of an artifact's compiled PDF: its id and its content.
std::string pdfKey(const markdown::RawArtifact& artifact);

class ArtifactSheetViewModel : public ui::ObservableObject {
 public:
  ArtifactSheetViewModel() = default;
  explicit ArtifactSheetViewModel(bool isFinished) : isFinished_(isFinished) {}

  struct LoadedPdf {
    std::string data;
    std::optional<std::filesystem::path> localFile;
  };

  const LoadedPdf* loaded(const std::string& key) const;
  void setLoadedData(const std::string& key, std::string data);
  void setLoadedLocalFile(const std::string& key, std::filesystem::path file);
  // The saved file of the artifact, for the share button.
  std::optional<std::filesystem::path> loadedLocalURL(const std::string& key) const;

  bool isFinished() const { return isFinished_; }
  void setFinished(bool finished);

 private:
  std::map<std::string, LoadedPdf> pdfs_;
  bool isFinished_ = false;
};

// True once a message has ended in any way (failed, cancelled, finished).
bool isFinishedState(const models::Message::State& state);

enum class SheetContentKind { code, text, markdown, html, svg, latexPdf };

struct SheetContent {
  SheetContentKind kind = SheetContentKind::text;
  std::string language;  // the code view's language
  friend bool operator==(const SheetContent&, const SheetContent&) = default;
};

// Segment 0 is Code, any other Preview.
SheetContent sheetContent(const markdown::RawArtifact& artifact, int segment);
// Text artifacts of "html" or "latex" and every image artifact.
bool showsCodePreviewPicker(const markdown::RawArtifact& artifact);

}  // namespace zorb::conversation::artifacts
