/*
 * Trims, measures, cuts and lower-cases UTF-8 text, and makes random UUIDs. Trimming and the blank
 * test decode one code point at a time through codePointAt, while graphemePrefix and graphemeCount
 * share one walk over ICU's character boundaries.
 */
#include "app/models/text_utils.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <memory>
#include <random>

namespace zorb::models {

namespace {

// Decodes the code point starting at `i`; malformed bytes count as U+FFFD.
UChar32 codePointAt(std::string_view text, std::size_t i, std::size_t* next) {
  int32_t offset = static_cast<int32_t>(i);
  UChar32 c = 0;
  // Moves offset past the code point it reads and sets c negative for malformed bytes. The
  // callers' loops rely on that step forward to end.
  U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), offset,
          static_cast<int32_t>(text.size()), c);
  *next = static_cast<std::size_t>(offset);
  return c < 0 ? 0xFFFD : c;
}

bool isWhitespace(UChar32 c) { return u_hasBinaryProperty(c, UCHAR_WHITE_SPACE); }

// The first `limit` grapheme clusters of a text (malformed UTF-8 read as
// U+FFFD), and how many clusters that prefix holds.
std::string graphemeWalk(std::string_view text, std::size_t limit, std::size_t* counted) {
  *counted = 0;
  // The boundaries found below are UTF-16 offsets into this string, not byte offsets into text, so
  // the prefix is cut here and then converted back to UTF-8.
  icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> it(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  // Without a break iterator the whole text is returned uncut and the count stays 0.
  if (U_FAILURE(status) || !it) return std::string(text);
  it->setText(unicode);
  // The first boundary is 0, so a limit of 0 gives an empty prefix.
  int32_t end = it->first();
  while (*counted < limit) {
    int32_t next = it->next();
    if (next == icu::BreakIterator::DONE) break;
    end = next;
    ++*counted;
  }
  std::string prefix;
  unicode.tempSubString(0, end).toUTF8String(prefix);
  return prefix;
}

}  // namespace

std::string trimmedWhitespaceAndNewlines(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t next = 0;
    if (!isWhitespace(codePointAt(text, start, &next))) break;
    start = next;
  }
  // end is the byte just past the last visible character, so inner white space is kept. For "
  // hi\n" start is 2 and end moves to 3, then 4; the line break leaves it there, and the result is
  // the 2 bytes "hi". If all is white space, end equals start and the result is empty.
  std::size_t end = start;
  for (std::size_t i = start; i < text.size();) {
    std::size_t next = 0;
    if (!isWhitespace(codePointAt(text, i, &next))) end = next;
    i = next;
  }
  return std::string(text.substr(start, end - start));
}

bool isBlank(std::string_view text) {
  // Stops at the first visible character: typing into a long text asks this
  // on every keystroke.
  for (std::size_t i = 0; i < text.size();) {
    std::size_t next = 0;
    if (!isWhitespace(codePointAt(text, i, &next))) return false;
    i = next;
  }
  return true;
}

std::string graphemePrefix(std::string_view text, std::size_t count) {
  std::size_t counted = 0;
  return graphemeWalk(text, count, &counted);
}

std::size_t graphemeCount(std::string_view text) {
  std::size_t counted = 0;
  // The largest size_t serves as no limit, so the walk ends only at the end of the text.
  graphemeWalk(text, static_cast<std::size_t>(-1), &counted);
  return counted;
}

std::string asciiLowercased(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Bytes of multi-byte UTF-8 characters lie outside this range, so they pass through whole.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string newUUIDString() {
  // One engine per thread, seeded on the thread's first call, so no lock is needed.
  thread_local std::mt19937_64 engine{std::random_device{}()};
  std::uniform_int_distribution<std::uint64_t> dist;
  std::uint64_t hi = dist(engine);
  std::uint64_t lo = dist(engine);
  // Clears bits 12 to 15 and sets them to 4, which makes the third group start with "4".
  hi = (hi & 0xFFFFFFFFFFFF0FFFULL) | 0x0000000000004000ULL;  // version 4
  // Sets the top two bits to 10, so the fourth group starts with 8, 9, A or B.
  lo = (lo & 0x3FFFFFFFFFFFFFFFULL) | 0x8000000000000000ULL;  // RFC 4122 variant
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(36);
  // from and to are the shifts of the first and last hex digit: 60 to 32 in steps of 4 writes 8
  // digits. The five calls write 8, 4, 4, 4 and 12 digits, 36 characters with the hyphens.
  auto put = [&](std::uint64_t word, int from, int to) {
    for (int shift = from; shift >= to; shift -= 4) out.push_back(kHex[(word >> shift) & 0xF]);
  };
  put(hi, 60, 32);
  out.push_back('-');
  put(hi, 28, 16);
  out.push_back('-');
  put(hi, 12, 0);
  out.push_back('-');
  put(lo, 60, 48);
  out.push_back('-');
  put(lo, 44, 0);
  return out;
}

}  // namespace zorb::models
