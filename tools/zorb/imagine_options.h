// The image job's options (`zorb imagine PROMPT --out DIR ...`), as the
// command line reads them (command_line.h) and the job and its tab,
// library and viewer parts use them; apart from the job so that the
// command's parser needs none of its screens.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/zorb/backend_origin.h"

namespace zorb::tools {

struct ImagineTabOptions {
  std::optional<std::string> pngFeed;
  std::optional<std::string> pngInput;
  // Pictures the photo picker hands back (one: the single upload, more:
  // the bulk upload), and the camera's photo.
  std::vector<std::string> pick;
  std::optional<std::string> camera;
  // The photo library's folder (else $ZORB_PHOTO_LIBRARY or the job's).
  std::optional<std::string> photos;
  bool any() const { return pngFeed || pngInput || !pick.empty() || camera; }
};

struct ImagineLibraryOptions {
  std::optional<std::string> pngDirectory;
  // vane, instagram, tiktok, copy or more.
  std::optional<std::string> shareDestination;
  bool any() const { return pngDirectory || shareDestination; }
};

struct ImagineViewerOptions {
  // The picture opened, from 1; it goes with pngDirectory.
  std::optional<int> open;
  std::optional<std::string> pngDirectory;
  // Goes with open.
  bool saveToPhotos = false;
  bool any() const { return open || pngDirectory || saveToPhotos; }
};

struct ImagineJobOptions {
  // Empty when speak is set.
  std::string prompt;
  std::string outDirectory;
  std::optional<BackendOrigin> backend;
  // Goes with backend.
  std::optional<std::string> feedURL;
  bool more = false;
  bool save = false;
  bool video = false;
  // Goes with video.
  std::optional<std::string> speech;
  std::optional<std::string> edit;
  // Said by espeak-ng into the microphone in place of a typed prompt.
  std::optional<std::string> speak;
  ImagineTabOptions tab;
  ImagineLibraryOptions library;
  ImagineViewerOptions viewer;
};

}  // namespace zorb::tools
