// FormulaDelimiters: two of the preprocessor's expressions for display
// formulas, matched by scans that find exactly what the expressions find
// (ICU's rules for white space, line starts and line ends included):
//   - the default double-dollar expression (RegexOptions::
//     kDoubleDollarPattern): from a line start, white space, two or more
//     dollar signs and white space up to a line end, then the least text
//     (group 1) up to a line start where the same closes the block;
//   - "`\[" ... "\]`" (kDelimitedDisplayPattern), dots matching line
//     separators: the least text between them (group 1);
//   - the default single-dollar expression for inline formulas
//     (RegexOptions::kSingleDollarPattern): a lone dollar sign not before a
//     digit or white space, then the text up to the next dollar sign on the
//     line (group 1), which must be lone too, after neither white space nor
//     a backslash and before no word character (ICU's \w).
// The expressions try every start and back off inside the white space; the
// scans decide the same in one pass over the text each block needs.
//
// Pure functions; any thread.
//
//   for (const RegexMatch& m : FormulaDelimiters::doubleDollarBlocks(u"$$\nx^2\n$$")) ...  // group 1: "\nx^2\n"
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "platform/foundation/regular_expression.h"

namespace zorb::markdown {

struct FormulaDelimiters {
  static constexpr std::string_view kDelimitedDisplayPattern = R"(`\\\[(.*?)\\\]`)";

  static std::vector<foundation::RegexMatch> doubleDollarBlocks(std::u16string_view text);
  static std::vector<foundation::RegexMatch> delimitedDisplayFormulas(std::u16string_view text);
  // The matches within `region` of `text` (all of it when none), as the
  // expression finds them in an ICU region: the dollar sign that opens
  // looks at the text before the region, the one that closes not at the
  // text after it.
  static std::vector<foundation::RegexMatch> singleDollarFormulas(std::u16string_view text,
                                                                  std::optional<foundation::TextRange> region = {});
};

}  // namespace zorb::markdown
