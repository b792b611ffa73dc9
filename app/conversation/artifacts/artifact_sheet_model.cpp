/*
 * Keeps compiled PDFs in a map by artifact id and content hash, and turns an artifact's type and
 * the chosen segment into what the sheet draws. The setters announce a change before they write,
 * so observers hear of it while the old value still stands. The free functions hold no state and
 * depend on their arguments alone.
 */
#include "app/conversation/artifacts/artifact_sheet_model.h"

#include <functional>

#include "platform/ui/views/ui_thread.h"

namespace zorb::conversation::artifacts {

// Edited content gives another key, so a PDF compiled from older text is not picked up for the new
// text.
std::string pdfKey(const markdown::RawArtifact& artifact) {
  return artifact.id + "\n" + std::to_string(std::hash<std::string>{}(artifact.content));
}

const ArtifactSheetViewModel::LoadedPdf* ArtifactSheetViewModel::loaded(const std::string& key) const {
  auto it = pdfs_.find(key);
  // The pointer leads into the map; std::map keeps it valid when other entries are added.
  return it == pdfs_.end() ? nullptr : &it->second;
}

void ArtifactSheetViewModel::setLoadedData(const std::string& key, std::string data) {
  ZORB_ASSERT_UI_THREAD();
  objectWillChange();
  // operator[] makes the entry if needed and leaves a file already stored there alone.
  pdfs_[key].data = std::move(data);
}

void ArtifactSheetViewModel::setLoadedLocalFile(const std::string& key, std::filesystem::path file) {
  ZORB_ASSERT_UI_THREAD();
  objectWillChange();
  pdfs_[key].localFile = std::move(file);
}

std::optional<std::filesystem::path> ArtifactSheetViewModel::loadedLocalURL(const std::string& key) const {
  const LoadedPdf* pdf = loaded(key);
  return pdf ? pdf->localFile : std::nullopt;
}

void ArtifactSheetViewModel::setFinished(bool finished) {
  ZORB_ASSERT_UI_THREAD();
  // An unchanged value sends no notice.
  if (finished == isFinished_) return;
  objectWillChange();
  isFinished_ = finished;
}

bool isFinishedState(const models::Message::State& state) {
  using Case = models::Message::State::Case;
  const Case c = state.which();
  return c == Case::failed || c == Case::cancelled || c == Case::finished;
}

// An html artifact gives code with language html on segment 0 and the page on 1; plain and
// markdown text ignore the segment.
SheetContent sheetContent(const markdown::RawArtifact& artifact, int segment) {
  using Family = markdown::RawArtifact::TypedKind::Family;
  const auto typed = artifact.typedKind();
  const bool preview = segment != 0;
  switch (typed.family) {
    case Family::text:
      if (typed.ext == "html") return preview ? SheetContent{SheetContentKind::html, ""} : SheetContent{SheetContentKind::code, typed.ext};
      if (typed.ext == "plain") return {SheetContentKind::text, ""};
      if (typed.ext == "markdown") return {SheetContentKind::markdown, ""};
      if (typed.ext == "latex") return preview ? SheetContent{SheetContentKind::latexPdf, ""} : SheetContent{SheetContentKind::code, typed.ext};
      return {SheetContentKind::code, typed.ext};
    case Family::image:
      if (typed.ext == "svg+xml" && preview) return {SheetContentKind::svg, ""};
      return {SheetContentKind::code, typed.ext};
    case Family::unknown: return {SheetContentKind::text, ""};
  }
  return {SheetContentKind::text, ""};
}

bool showsCodePreviewPicker(const markdown::RawArtifact& artifact) {
  using Family = markdown::RawArtifact::TypedKind::Family;
  const auto typed = artifact.typedKind();
  return typed.family == Family::image || (typed.family == Family::text && (typed.ext == "html" || typed.ext == "latex"));
}

}  // namespace zorb::conversation::artifacts
