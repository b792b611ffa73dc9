#include "app/conversation/artifacts/artifact_sheet_model.h"

#include <gtest/gtest.h>

#include "app/conversation/artifacts/latex_pdf_loader.h"

namespace zorb::conversation::artifacts {
namespace {

using K = SheetContentKind;

TEST(ArtifactSheetModelTest, ContentFollowsTheKindAndTheSegment) {
  struct Case {
    const char* kind;
    SheetContent code;
    SheetContent preview;
    bool picker;
  } cases[] = {
      {"text/html", {K::code, "html"}, {K::html, ""}, true},
      {"text/plain", {K::text, ""}, {K::text, ""}, false},
      {"text/markdown", {K::markdown, ""}, {K::markdown, ""}, false},
      {"text/latex", {K::code, "latex"}, {K::latexPdf, ""}, true},
      {"text/python", {K::code, "python"}, {K::code, "python"}, false},
      {"text/HTML", {K::code, "HTML"}, {K::code, "HTML"}, false},
      {"image/svg+xml", {K::code, "svg+xml"}, {K::svg, ""}, true},
      {"image/png", {K::code, "png"}, {K::code, "png"}, true},
      {"html", {K::text, ""}, {K::text, ""}, false},
  };
  for (const Case& c : cases) {
    markdown::RawArtifact a{"id", "T", c.kind, "x", false};
    EXPECT_EQ(sheetContent(a, 0), c.code) << c.kind;
    EXPECT_EQ(sheetContent(a, 1), c.preview) << c.kind;
    EXPECT_EQ(showsCodePreviewPicker(a), c.picker) << c.kind;
  }
}

TEST(ArtifactSheetModelTest, PdfsAreKeptPerArtifactAndContent) {
  ArtifactSheetViewModel model;
  markdown::RawArtifact first{"a", "A", "text/latex", "\\(x\\)", false};
  markdown::RawArtifact second{"b", "B", "text/latex", "\\(y\\)", false};
  model.setLoadedData(pdfKey(first), "%PDF-first");
  EXPECT_TRUE(model.loaded(pdfKey(first)));
  EXPECT_FALSE(model.loaded(pdfKey(second)));
  markdown::RawArtifact edited = first;
  edited.content += " more";
  EXPECT_FALSE(model.loaded(pdfKey(edited)));
  EXPECT_FALSE(model.loadedLocalURL(pdfKey(first)));
}

TEST(ArtifactSheetModelTest, FinishedStatesAreTheEndedOnes) {
  using S = models::Message::State;
  EXPECT_TRUE(isFinishedState(S::finished()));
  EXPECT_TRUE(isFinishedState(S::cancelled()));
  EXPECT_TRUE(isFinishedState(S::failed(Error("x", "y"))));
  EXPECT_FALSE(isFinishedState(S::inProgress()));
  EXPECT_FALSE(isFinishedState(S::loading(S::LoadingState::uploadingFiles)));
}

TEST(ArtifactSheetModelTest, SavedFileNamesAreSafe) {
  struct Case {
    const char* title;
    const char* name;
  } cases[] = {
      {"Report", "Report.pdf"},
      {"../../etc/passwd", "_.._etc_passwd.pdf"},
      {"..", "Artifact.pdf"},
      {"", "Artifact.pdf"},
      {"a/b\\c:d\n", "a_b_c_d_.pdf"},
      {".hidden", "hidden.pdf"},
  };
  for (const Case& c : cases) EXPECT_EQ(safePdfFileName(c.title), c.name) << c.title;
  EXPECT_LE(safePdfFileName(std::string(300, 'x')).size(), 84u);
}

}  // namespace
}  // namespace zorb::conversation::artifacts
