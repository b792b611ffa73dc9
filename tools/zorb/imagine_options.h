// The image job's command-line options of its tab, library and viewer
// parts, apart from the parts themselves so that the command's parser needs
// none of their screens.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/runtime/result.h"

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

// Takes arguments[i] (and its value) when it is one of the tab's options:
// true when taken, false when not the tab's, an error for a bad value.
Result<bool> parseImagineTabOption(std::span<const char* const> arguments, std::size_t& i, ImagineTabOptions& options);

struct ImagineLibraryOptions {
  std::optional<std::string> pngDirectory;
  std::optional<std::string> shareDestination;
  bool any() const { return pngDirectory || shareDestination; }
};

// Takes the library argument at `arguments[i]` with its value (moving `i`
// onto the value): false when the argument is not one of the library's; a
// usage error when its value is missing or wrong.
Result<bool> takeImagineLibraryArgument(std::span<const char* const> arguments, std::size_t& i,
                                        ImagineLibraryOptions& options);

struct ImagineViewerOptions {
  std::optional<int> open;
  std::optional<std::string> pngDirectory;
  bool saveToPhotos = false;
  bool any() const { return open || pngDirectory || saveToPhotos; }
};

// Takes the viewer argument at `arguments[i]` with its value (moving `i`
// onto the value): false when the argument is not one of the viewer's; a
// usage error when its value is missing or wrong.
Result<bool> takeImagineViewerArgument(std::span<const char* const> arguments, std::size_t& i,
                                       ImagineViewerOptions& options);
// A usage error when the two options do not come together.
Result<void> checkImagineViewerOptions(const ImagineViewerOptions& options);

}  // namespace zorb::tools
