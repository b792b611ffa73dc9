/*
 * Opens PDF documents from a file or from bytes through poppler and draws single pages into images
 * with cairo. Both ways of opening end in the same private constructor, which takes over the
 * reference poppler returned. Drawing looks its page up anew on each call, so only the parsed
 * document and its name are kept between calls.
 */
#include "platform/ui/render/pdf_document.h"

#include <cairo.h>
#include <poppler.h>

#include <algorithm>
#include <cmath>

#include "platform/ui/drawing/cairo_context.h"

namespace zorb::ui {

namespace {

constexpr const char* kDomain = "pdf";

struct GErrorFree {
  void operator()(GError* e) const { g_error_free(e); }
};
using ErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct GObjectUnref {
  void operator()(void* object) const { g_object_unref(object); }
};

// "report.pdf: PDF document is damaged": poppler's words after the file's name.
std::string describe(const std::string& name, const GError* error) {
  return name + ": " + (error && error->message ? error->message : "cannot be read as a PDF document");
}

}  // namespace

void PdfDocument::Release::operator()(PopplerDocument* document) const { g_object_unref(document); }

Result<PdfDocument> PdfDocument::open(const std::filesystem::path& file) {
  const std::string name = file.filename().string();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return Error(kDomain, name + ": no such file");
  GError* raw = nullptr;
  // The file goes to poppler as a URI, and g_filename_to_uri accepts only absolute paths, hence
  // absolute() first.
  std::unique_ptr<char, decltype(&g_free)> uri(g_filename_to_uri(std::filesystem::absolute(file, ec).c_str(), nullptr, &raw),
                                               &g_free);
  ErrorPtr uriError(raw);
  if (!uri) return Error(kDomain, describe(name, uriError.get()));
  // GLib expects the error pointer to be null when a call begins; an earlier error already belongs
  // to uriError.
  raw = nullptr;
  PopplerDocument* document = poppler_document_new_from_file(uri.get(), nullptr, &raw);
  ErrorPtr openError(raw);
  if (!document) return Error(kDomain, describe(name, openError.get()));
  return PdfDocument(document, name);
}

Result<PdfDocument> PdfDocument::openData(const std::string& bytes, const std::string& name) {
  std::unique_ptr<GBytes, decltype(&g_bytes_unref)> data(g_bytes_new(bytes.data(), bytes.size()), &g_bytes_unref);
  GError* raw = nullptr;
  PopplerDocument* document = poppler_document_new_from_bytes(data.get(), nullptr, &raw);
  ErrorPtr openError(raw);
  if (!document) return Error(kDomain, describe(name, openError.get()));
  return PdfDocument(document, name);
}

int PdfDocument::pageCount() const { return poppler_document_get_n_pages(document_.get()); }

Size PdfDocument::pageSize(int index) const {
  if (index < 0 || index >= pageCount()) return {};
  std::unique_ptr<PopplerPage, GObjectUnref> page(poppler_document_get_page(document_.get(), index));
  if (!page) return {};
  double width = 0, height = 0;
  poppler_page_get_size(page.get(), &width, &height);
  return {width, height};
}

Result<Image> PdfDocument::renderPage(int index, Size box, double scale) const {
  if (box.width <= 0 || box.height <= 0) return Error(kDomain, "no size asked for");
  if (index < 0 || index >= pageCount()) {
    return Error(kDomain, name_ + ": no page " + std::to_string(index + 1));
  }
  std::unique_ptr<PopplerPage, GObjectUnref> page(poppler_document_get_page(document_.get(), index));
  if (!page) return Error(kDomain, name_ + ": page " + std::to_string(index + 1) + " cannot be read");
  double width = 0, height = 0;
  poppler_page_get_size(page.get(), &width, &height);
  // Written as negations so that a NaN size fails too; both sizes are divisors below.
  if (!(width > 0) || !(height > 0)) return Error(kDomain, name_ + ": the page is empty");
  // The smaller ratio fits both sides: a 600 × 800 page in a 160 × 160 box gives min(0.267, 0.2) =
  // 0.2, so the image is 120 × 160 points.
  const double k = std::min(box.width / width, box.height / height);
  // At least one point each way, or a very long, thin page would round to an image with no width.
  const Size fit{std::max(1.0, std::round(width * k)), std::max(1.0, std::round(height * k))};
  CairoContext ctx(static_cast<int>(fit.width), static_cast<int>(fit.height), scale, nullptr, {}, /*opaque=*/true);
  ctx.fillRect({0, 0, fit.width, fit.height}, Color::white());  // pages are transparent where nothing is drawn
  cairo_t* cr = ctx.native();
  cairo_save(cr);
  // Scaled by the rounded size rather than by k, so that the page ends exactly at the image's
  // edges; the two factors can differ slightly.
  cairo_scale(cr, fit.width / width, fit.height / height);
  poppler_page_render(page.get(), cr);
  cairo_restore(cr);
  return ctx.image();
}

}  // namespace zorb::ui
