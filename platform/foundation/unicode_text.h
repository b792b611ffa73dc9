// Unicode text helpers on ICU: UTF-8 <-> UTF-16, user-perceived characters
// (grapheme clusters), canonical equivalence and case mapping.
//
// Text is UTF-8 in std::string unless a name says UTF-16. Malformed UTF-8 is
// read with U+FFFD in place of each bad sequence, never rejected or crashed
// on. Equality and hashing "as text" follow canonical equivalence: "é" as
// one code point equals "e" followed by a combining acute accent, as the
// app's strings compare. Case mapping is locale-independent unless a locale
// is named. Pure functions; safe on any thread.
//
// Example:
//   graphemeCount("👍🏽 ok");                  // 4
//   canonicallyEqual("caf\u00e9", "cafe\u0301"); // true
//   uppercased("straße");                      // "STRASSE"
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zorb::foundation {

std::u16string utf8ToUtf16(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string utf16ToUtf8(std::u16string_view utf16);

// Number of grapheme clusters: what a reader counts as characters.
std::size_t graphemeCount(std::string_view utf8);
// The grapheme clusters of the text, in order, each as UTF-8.
std::vector<std::string> graphemeClusters(std::string_view utf8);
// Number of UTF-16 code units (the unit of text ranges).
std::size_t utf16Length(std::string_view utf8);

std::string toNfc(std::string_view utf8);
std::string toNfd(std::string_view utf8);
bool canonicallyEqual(std::string_view a, std::string_view b);
// Equal for canonically equal texts.
std::size_t canonicalHash(std::string_view utf8);

// Full case mapping ("ß" -> "SS"). An empty locale means locale-independent;
// otherwise an ICU locale id such as "tr" (dotted and dotless i).
std::string uppercased(std::string_view utf8, const char* locale = "");
std::string lowercased(std::string_view utf8, const char* locale = "");

}  // namespace zorb::foundation
