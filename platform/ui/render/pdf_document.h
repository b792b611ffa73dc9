// PdfDocument: a PDF file opened for drawing its pages, read with poppler.
// Thumbnails of PDF attachments are its first page drawn small.
//
// Lives on one thread at a time (a task of the background pool for
// thumbnails); separate documents do not share state. Owns the parsed
// document; movable, not copyable. Files that are not PDF, damaged beyond
// repair or password-protected fail to open with an error naming the file.
//
//   auto pdf = PdfDocument::open("/tmp/report.pdf");
//   if (pdf) auto first = pdf->renderPage(0, {160, 160}, 3);  // fits 160 × 160 points
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/runtime/result.h"
#include "platform/ui/core/image.h"

typedef struct _PopplerDocument PopplerDocument;

namespace zorb::ui {

class PdfDocument {
 public:
  static Result<PdfDocument> open(const std::filesystem::path& file);
  // A document from its bytes (copied); `name` stands for it in errors.
  static Result<PdfDocument> openData(const std::string& bytes, const std::string& name);

  int pageCount() const;
  // The size of page `index` (from 0) in points; empty past the last page.
  Size pageSize(int index) const;
  // Page `index` on white, scaled to fit `box` (points) with its proportions
  // kept, at `scale` pixels per point. The image has the fitted size.
  Result<Image> renderPage(int index, Size box, double scale = 1) const;

 private:
  struct Release {
    void operator()(PopplerDocument* document) const;
  };
  PdfDocument(PopplerDocument* document, std::string name) : document_(document), name_(std::move(name)) {}

  std::unique_ptr<PopplerDocument, Release> document_;
  std::string name_;  // the file's name, for errors
};

}  // namespace zorb::ui
