// AssetsManagerError: the failures of the attachment store itself (as
// opposed to the transport's or the backend's, which it records as they
// come), with their user-facing descriptions.
//
// The store records an error on an asset as a zorb::Error in the domain
// "AssetsManagerError" whose code is the case and whose message is the
// description; `AssetsManagerError::caseOf` reads the case back, so views can
// choose a symbol and reply cells can test for `fileSizeTooLarge`.
//
// Plain values; any thread.
//
//   Error e = AssetsManagerError::fileSizeTooLarge(15000000, 15000001).error();
//   e.message();                          // "File size (15 MB) is too large (max 15 MB)"
//   AssetsManagerError::caseOf(e);        // Case::fileSizeTooLarge
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/runtime/result.h"

namespace zorb::chat {

class AssetsManagerError {
 public:
  enum class Case {
    invalidURL = 0,
    fileSizeTooLarge = 1,
    unsupportedFileType = 2,
    invalidFileAttachments = 3,
    invalidResponse = 4,
    notAuthenticated = 5,
  };
  static constexpr const char* kDomain = "AssetsManagerError";

  static AssetsManagerError invalidURL(std::string url) { return {Case::invalidURL, std::move(url)}; }
  static AssetsManagerError fileSizeTooLarge(std::int64_t max, std::int64_t size) {
    AssetsManagerError e{Case::fileSizeTooLarge, {}};
    e.max_ = max;
    e.size_ = size;
    return e;
  }
  static AssetsManagerError unsupportedFileType(std::string ext) { return {Case::unsupportedFileType, std::move(ext)}; }
  static AssetsManagerError invalidFileAttachments() { return {Case::invalidFileAttachments, {}}; }
  static AssetsManagerError invalidResponse() { return {Case::invalidResponse, {}}; }
  static AssetsManagerError notAuthenticated() { return {Case::notAuthenticated, {}}; }

  Case which() const { return case_; }
  // The text payload of `invalidURL` and `unsupportedFileType`.
  const std::string& text() const { return text_; }
  // The limit and the byte count of `fileSizeTooLarge`.
  std::int64_t max() const { return max_; }
  std::int64_t size() const { return size_; }

  std::string errorDescription() const;
  Error error() const { return Error(kDomain, errorDescription(), static_cast<int>(case_)); }

  // The case of an error made by `error()`; none for any other error.
  static std::optional<Case> caseOf(const Error& error);

  // A byte count in megabytes as the descriptions show it ("15 MB", "1.5 MB").
  static std::string formatByteCount(std::int64_t bytes);

 private:
  AssetsManagerError(Case c, std::string text) : case_(c), text_(std::move(text)) {}
  Case case_;
  std::string text_;
  std::int64_t max_ = 0;
  std::int64_t size_ = 0;
};

}  // namespace zorb::chat
