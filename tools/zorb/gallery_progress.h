// How far `zorb gallery DIR` has got, for a person watching it on a
// terminal: one line, "zorb: gallery: 12 of 380 screens", rewritten in place
// (a carriage return before it) each time a screen is done, and ended with
// a newline once the gallery is. A stream that is not a terminal (a log
// file, a pipe) is given nothing at all.
//
// Use from one thread.
//
//   GalleryProgress progress(stderr, screenNames(scenes).size());
//   progress.advance(1);   // a screen done
//   progress.finish();
#pragma once

#include <cstddef>
#include <cstdio>

namespace zorb::tools {

class GalleryProgress {
 public:
  // Shows the line on `stream` only when it is a terminal.
  GalleryProgress(std::FILE* stream, std::size_t total);
  // `shown` false: nothing is ever written (for a stream that is not a
  // terminal); true: written whatever the stream is.
  GalleryProgress(std::FILE* stream, std::size_t total, bool shown);
  ~GalleryProgress();

  // `screens` more screens are done; the line shows the new count (never
  // above the total).
  void advance(std::size_t screens);
  // Ends the line, when one was shown; a second call does nothing.
  void finish();

  std::size_t done() const { return done_; }

 private:
  void show();

  std::FILE* stream_;
  std::size_t total_;
  std::size_t done_ = 0;
  bool shown_;
  bool started_ = false;
};

}  // namespace zorb::tools
