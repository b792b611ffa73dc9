/*
 * Converts, counts, compares and case-maps text by passing it through ICU's UTF-16 strings. Nearly
 * every function first decodes its UTF-8 argument, and those that return UTF-8 encode the result
 * afresh. Where ICU's normalizer or break iterator is unavailable, the code falls back to the
 * unnormalized text or to code points, so callers get a plainer answer instead of an error.
 */
#include "platform/foundation/unicode_text.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <functional>
#include <memory>

namespace zorb::foundation {
namespace {

icu::UnicodeString fromUtf8(std::string_view utf8) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
}

std::string toUtf8(const icu::UnicodeString& s) {
  std::string out;
  s.toUTF8String(out);
  return out;
}

icu::UnicodeString normalize(std::string_view utf8, bool composed) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* n =
      composed ? icu::Normalizer2::getNFCInstance(status) : icu::Normalizer2::getNFDInstance(status);
  const icu::UnicodeString source = fromUtf8(utf8);
  // The status must be checked before `n` is used, as the instance may be missing on failure.
  if (U_FAILURE(status)) return source;
  icu::UnicodeString out = n->normalize(source, status);
  return U_FAILURE(status) ? source : out;
}

icu::Locale icuLocaleNamed(const char* locale) {
  // A null name would make ICU take its default locale, so null and empty both map to the root
  // locale.
  return locale && *locale ? icu::Locale(locale) : icu::Locale::getRoot();
}

}  // namespace

std::u16string utf8ToUtf16(std::string_view utf8) {
  const icu::UnicodeString s = fromUtf8(utf8);
  return std::u16string(s.getBuffer(), static_cast<std::size_t>(s.length()));
}

std::string utf16ToUtf8(std::u16string_view utf16) {
  const icu::UnicodeString s(false, utf16.data(), static_cast<int32_t>(utf16.size()));
  return toUtf8(s);
}

std::size_t utf16Length(std::string_view utf8) { return static_cast<std::size_t>(fromUtf8(utf8).length()); }

std::size_t graphemeCount(std::string_view utf8) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  const icu::UnicodeString s = fromUtf8(utf8);
  if (U_FAILURE(status) || !it) return static_cast<std::size_t>(s.countChar32());
  // The iterator refers to `s` without copying it, so `s` must stay unchanged while boundaries are
  // read. For "e" plus U+0301 they are 0 and 2, which counts as one; empty text counts as zero.
  it->setText(s);
  std::size_t count = 0;
  it->first();
  while (it->next() != icu::BreakIterator::DONE) ++count;
  return count;
}

std::vector<std::string> graphemeClusters(std::string_view utf8) {
  std::vector<std::string> clusters;
  const icu::UnicodeString s = fromUtf8(utf8);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  if (U_FAILURE(status) || !it) {
    // Moves by code points, so a surrogate pair is not split.
    for (int32_t i = 0; i < s.length(); i = s.moveIndex32(i, 1)) {
      clusters.push_back(toUtf8(s.tempSubStringBetween(i, s.moveIndex32(i, 1))));
    }
    return clusters;
  }
  it->setText(s);
  int32_t start = it->first();
  for (int32_t end = it->next(); end != icu::BreakIterator::DONE; start = end, end = it->next()) {
    clusters.push_back(toUtf8(s.tempSubStringBetween(start, end)));
  }
  return clusters;
}

std::string toNfc(std::string_view utf8) { return toUtf8(normalize(utf8, true)); }
std::string toNfd(std::string_view utf8) { return toUtf8(normalize(utf8, false)); }

bool canonicallyEqual(std::string_view a, std::string_view b) {
  if (a == b) return true;
  // Both sides are decomposed, the same form canonicalHash uses. The two must keep the same form,
  // or equal texts could hash differently in a map.
  return normalize(a, false) == normalize(b, false);
}

std::size_t canonicalHash(std::string_view utf8) { return std::hash<std::string>{}(toNfd(utf8)); }

std::string uppercased(std::string_view utf8, const char* locale) {
  icu::UnicodeString s = fromUtf8(utf8);
  // Changes `s` in place. The locale matters: "i" becomes "I" under the root locale and "İ" under
  // "tr".
  s.toUpper(icuLocaleNamed(locale));
  return toUtf8(s);
}

std::string lowercased(std::string_view utf8, const char* locale) {
  icu::UnicodeString s = fromUtf8(utf8);
  s.toLower(icuLocaleNamed(locale));
  return toUtf8(s);
}

}  // namespace zorb::foundation
