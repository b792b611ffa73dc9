#include "platform/ui/text/utf16.h"

#include <unicode/brkiter.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>
#include <unicode/utext.h>

#include <memory>

namespace zorb::ui {

std::u16string toUtf16(std::string_view utf8) {
  if (utf8.empty()) return {};
  std::u16string out(utf8.size(), u'\0');
  // ASCII, the most of markdown text, widens unit by unit.
  std::size_t ascii = 0;
  while (ascii < utf8.size() && static_cast<unsigned char>(utf8[ascii]) < 0x80) {
    out[ascii] = static_cast<char16_t>(utf8[ascii]);
    ++ascii;
  }
  if (ascii == utf8.size()) return out;
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8WithSub(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                       &length, utf8.data(), static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr,
                       &status);
  if (U_FAILURE(status)) return std::u16string(1, u'\uFFFD');
  out.resize(static_cast<size_t>(length));
  return out;
}

std::string toUtf8(std::u16string_view utf16) {
  if (utf16.empty()) return {};
  std::string out(utf16.size() * 3, '\0');
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &length,
                     reinterpret_cast<const UChar*>(utf16.data()),
                     static_cast<int32_t>(utf16.size()), 0xFFFD, nullptr, &status);
  if (U_FAILURE(status)) return "\xEF\xBF\xBD";
  out.resize(static_cast<size_t>(length));
  return out;
}

std::vector<size_t> graphemeBoundaries(std::u16string_view text) {
  std::vector<size_t> out;
  out.reserve(text.size() + 1);
  UErrorCode status = U_ZERO_ERROR;
  // Creating a break iterator is far dearer than running one: keep one per thread.
  thread_local std::unique_ptr<icu::BreakIterator> it(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  if (!it || text.empty()) {
    for (size_t i = 0; i <= text.size(); ++i) out.push_back(i);
    return out;
  }
  UText ut = UTEXT_INITIALIZER;
  utext_openUChars(&ut, reinterpret_cast<const UChar*>(text.data()),
                   static_cast<int64_t>(text.size()), &status);
  it->setText(&ut, status);
  for (int32_t p = it->first(); p != icu::BreakIterator::DONE; p = it->next()) {
    out.push_back(static_cast<size_t>(p));
  }
  utext_close(&ut);
  return out;
}

}  // namespace zorb::ui
