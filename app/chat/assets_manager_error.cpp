/*
 * Builds the user-facing text of the store's own failures and maps a general Error back to its
 * case by domain and code.
 */
#include "app/chat/assets_manager_error.h"

#include <cmath>
#include <cstdio>

namespace zorb::chat {

std::string AssetsManagerError::formatByteCount(std::int64_t bytes) {
  // Decimal megabytes (the file count style), one decimal at most.
  const double tenths = std::round(static_cast<double>(bytes) / 100000.0);
  char text[64];
  // Whole tenths decide the form: 15000001 bytes round to 150 tenths and print as "15 MB", 1540000
  // bytes to 15 tenths and "1.5 MB".
  if (std::fmod(tenths, 10.0) == 0) {
    std::snprintf(text, sizeof text, "%.0f MB", tenths / 10.0);
  } else {
    std::snprintf(text, sizeof text, "%.1f MB", tenths / 10.0);
  }
  return text;
}

std::string AssetsManagerError::errorDescription() const {
  switch (case_) {
    case Case::invalidURL:
      return "Invalid URL: " + text_;
    case Case::fileSizeTooLarge:
      return "File size (" + formatByteCount(size_) + ") is too large (max " + formatByteCount(max_) + ")";
    case Case::unsupportedFileType:
      return "Unsupported file ext: '" + text_ + "'";
    case Case::invalidFileAttachments:
      return "Invalid file attachments";
    case Case::invalidResponse:
      return "Invalid response";
    case Case::notAuthenticated:
      return "Private attachment";
  }
  return {};
}

std::optional<AssetsManagerError::Case> AssetsManagerError::caseOf(const Error& error) {
  if (error.domain() != kDomain) return std::nullopt;
  // Keeps a code outside the enum from being cast to a case; this holds only while
  // notAuthenticated has the highest value.
  if (error.code() < 0 || error.code() > static_cast<int>(Case::notAuthenticated)) return std::nullopt;
  return static_cast<Case>(error.code());
}

}  // namespace zorb::chat
