/*
 * Turns a file into a small picture by choosing a renderer from the file's extension: images are
 * decoded and scaled, text is laid out on a white page, PDF files go to PdfDocument. The renderers
 * return either an image or an Error, and generate passes that on unchanged.
 * generateRepresentations runs the same static generate as a job on the executor and splits its
 * result into the two optionals of the update handler, exactly one of which is set.
 */
#include "platform/ui/render/thumbnail_generator.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/ui/core/image_codec.h"
#include "platform/ui/drawing/cairo_context.h"
#include "platform/ui/render/pdf_document.h"
#include "platform/ui/text/attributed_string.h"
#include "platform/ui/text/reference_text_measurer.h"

namespace zorb::ui {

namespace {

constexpr std::size_t kTextBytes = 2048;  // enough for a page's first lines

std::string lowerExtension(const std::filesystem::path& file) {
  std::string ext = file.extension().string();
  // extension() keeps the dot, so "Photo.JPG" gives ".JPG" and ends as "jpg"; a name without an
  // extension stays empty.
  if (!ext.empty() && ext.front() == '.') ext.erase(0, 1);
  // Taking unsigned char matters: tolower on a negative char is undefined, and bytes of non-ASCII
  // names can be negative.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext;
}

bool isTextExtension(const std::string& ext) {
  static const char* const kText[] = {"txt", "md", "markdown", "csv", "json", "yaml", "yml", "xml", "toml",
                                      "html", "htm", "css", "js", "ts", "py", "swift", "java", "c", "cpp",
                                      "cs", "go", "rb", "php", "rs", "kt", "sh"};
  return std::any_of(std::begin(kText), std::end(kText), [&](const char* t) { return ext == t; });
}

Result<Image> imageThumbnail(const ThumbnailGenerator::Request& r) {
  auto decoded = readImageFile(r.file);
  if (!decoded) return decoded.error();
  const Size s = decoded->size();
  if (s.width <= 0 || s.height <= 0) return Error("thumbnail", "the image is empty");
  // The smaller ratio makes both sides fit: 4000 × 3000 into 160 × 160 gives min(0.04, 0.053) =
  // 0.04, so 160 × 120. Images smaller than the request are enlarged.
  const double k = std::min(r.size.width / s.width, r.size.height / s.height);
  // A very flat image could round to no height (2000 × 4 into 160 × 160 gives 0.32), so each side
  // is kept at 1 or more.
  const Size fit{std::max(1.0, std::round(s.width * k)), std::max(1.0, std::round(s.height * k))};
  CairoContext ctx(static_cast<int>(fit.width), static_cast<int>(fit.height), r.scale);
  ctx.drawImage(*decoded, {0, 0, fit.width, fit.height}, Color::black());
  return ctx.image();
}

Result<Image> textThumbnail(const ThumbnailGenerator::Request& r, const FreeTypeTextMeasurer* fonts) {
  std::ifstream in(r.file, std::ios::binary);
  if (!in) return Error("thumbnail", "cannot read " + r.file.filename().string());
  std::string text(kTextBytes, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A file shorter than the buffer leaves zero bytes after its text; they are cut here. An empty
  // file gives a blank page.
  text.resize(static_cast<std::size_t>(in.gcount()));
  // A page of A-series proportions inside the requested size.
  const double height = r.size.height;
  // A height of 160 gives a width of 113; a narrower request keeps its own width at full height.
  const double width = std::min(r.size.width, std::round(height / std::sqrt(2.0)));
  CairoContext ctx(static_cast<int>(width), static_cast<int>(height), r.scale, fonts);
  ctx.fillRect({0, 0, width, height}, Color::white());
  AttributedString page(text);
  TextAttributes a;
  a.font = Font::systemFont(7);
  a.foregroundColor = Color::gray(0.2);
  page.fillAttributes(a, {0, page.length()});
  TextContainer container;
  // 16 is the 8-point margin on both sides, and must match the clip and the text origin below.
  container.size = {width - 16, height - 16};
  container.defaultFont = *a.font;
  container.lineBreakMode = LineBreakMode::byWordWrapping;
  ReferenceTextMeasurer reference;
  // The cast gives both branches a common base type, so the reference binds to the measurer
  // itself.
  const TextMeasurer& measurer = fonts ? static_cast<const TextMeasurer&>(*fonts) : reference;
  ctx.save();
  ctx.clip(Path::rect({8, 8, width - 16, height - 16}));
  ctx.drawText(measurer.layout(page, container), {8, 8});
  ctx.restore();
  return ctx.image();
}

}  // namespace

Result<Image> ThumbnailGenerator::generate(const Request& r, const FreeTypeTextMeasurer* fonts) {
  // The renderers rely on this check and do not test the requested size again.
  if (r.size.width <= 0 || r.size.height <= 0) return Error("thumbnail", "no size asked for");
  const std::string ext = lowerExtension(r.file);
  if (ext == "png" || ext == "jpg" || ext == "jpeg" || ext == "webp") return imageThumbnail(r);
  if (isTextExtension(ext)) return textThumbnail(r, fonts);
  if (ext == "pdf") {
    auto document = PdfDocument::open(r.file);
    if (!document) return document.error();
    return document->renderPage(0, r.size, r.scale);
  }
  return Error("thumbnail", "no thumbnail for files of type \"" + ext + "\"");
}

void ThumbnailGenerator::generateRepresentations(Request request, Update update) {
  // Copied so that the job does not capture this: the generator may be gone when it runs, but the
  // measurer must still exist.
  const FreeTypeTextMeasurer* fonts = fonts_;
  queue_.post([request = std::move(request), update = std::move(update), fonts] {
    auto result = generate(request, fonts);
    if (result) {
      update(std::move(*result), std::nullopt);
    } else {
      update(std::nullopt, result.error());
    }
  });
}

// Returned by reference so that the caller can install the generator by assigning to it.
std::shared_ptr<ThumbnailGenerator>& ThumbnailGenerator::shared() {
  static std::shared_ptr<ThumbnailGenerator> generator;
  return generator;
}

}  // namespace zorb::ui
