// Small real PDF files for tests, written by cairo's PDF surface: each page
// is white with its top half filled in one colour, so a drawing of it shows
// which page it is and where its edges are.
#pragma once

#include <cairo-pdf.h>
#include <cairo.h>

#include <cstdint>
#include <vector>

#include "platform/ui/core/color.h"
#include "platform/ui/core/size.h"

namespace zorb::ui::fixtures {

struct SamplePdfPage {
  Size size;  // in points
  Color band;
};

inline std::vector<std::uint8_t> samplePdf(const std::vector<SamplePdfPage>& pages) {
  std::vector<std::uint8_t> bytes;
  auto write = [](void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
  };
  const Size first = pages.empty() ? Size{100, 100} : pages.front().size;
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(write, &bytes, first.width, first.height);
  cairo_t* cr = cairo_create(surface);
  for (const auto& page : pages) {
    cairo_pdf_surface_set_size(surface, page.size.width, page.size.height);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, page.band.red(), page.band.green(), page.band.blue());
    cairo_rectangle(cr, 0, 0, page.size.width, page.size.height / 2);
    cairo_fill(cr);
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  cairo_surface_destroy(surface);
  return bytes;
}

}  // namespace zorb::ui::fixtures
