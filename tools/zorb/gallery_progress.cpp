#include "tools/zorb/gallery_progress.h"

#include <unistd.h>

#include <algorithm>

namespace zorb::tools {

GalleryProgress::GalleryProgress(std::FILE* stream, std::size_t total)
    : GalleryProgress(stream, total, ::isatty(::fileno(stream)) == 1) {}

GalleryProgress::GalleryProgress(std::FILE* stream, std::size_t total, bool shown)
    : stream_(stream), total_(total), shown_(shown) {
  show();
}

GalleryProgress::~GalleryProgress() { finish(); }

void GalleryProgress::advance(std::size_t screens) {
  done_ = std::min(total_, done_ + screens);
  show();
}

void GalleryProgress::finish() {
  if (!started_) return;
  std::fputc('\n', stream_);
  std::fflush(stream_);
  started_ = false;
  shown_ = false;
}

void GalleryProgress::show() {
  if (!shown_) return;
  std::fprintf(stream_, "\rzorb: gallery: %zu of %zu screens", done_, total_);
  std::fflush(stream_);
  started_ = true;
}

}  // namespace zorb::tools
