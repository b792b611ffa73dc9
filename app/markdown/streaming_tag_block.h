// StreamingTagBlock: a fenced block holding a reply markup tag whose closing
// tag has not arrived yet. The preprocessor fences the first such tag of a
// reply from its "<" to the end of the text and masks every "```" inside it
// as "<|CODE_FENCE_MACRO|>", the block's own closing fence included; readers
// of the block drop that fence and turn the other masks back into fences, so
// that neither the mask nor the fence written around the tag is ever shown.
//
// A value viewing the block's text; any thread.
//
//   if (auto streaming = StreamingTagBlock::of(trimmedCode)) {
//     if (streaming->mayBeInlineCitation()) return nothing;
//     show(streaming->shownCode());
//   }
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/markdown/markdown_options.h"

namespace zorb::markdown {

struct StreamingTagBlock {
  ReplyTagKind kind;
  // The block's text from the tag's "<", without the masked closing fence of
  // the block itself; the masks inside the tag stay.
  std::u16string_view text;

  // The streaming tag of `block`, a code block's text trimmed of white space
  // and line breaks: nothing when it does not begin with a tag's opening
  // ("<ordaArtifact", "<zorb:render", ...) or already holds that tag's
  // closing tag.
  static std::optional<StreamingTagBlock> of(std::u16string_view block);

  // `block` without a trailing closing fence written by the preprocessor
  // around a streaming tag: a mask alone on the last line (indented or not)
  // after an empty line. Any other text comes back unchanged.
  static std::u16string_view withoutOwnClosingFence(std::u16string_view block);

  // What a plain code block shows of the tag: `text` with every mask turned
  // back into "```", as UTF-8.
  std::string shownCode() const;

  // True for a render card tag that is, or may still turn out to be, an
  // inline citation: its opening tag has not arrived whole, or names the type
  // "render_inline_citation". A finished one becomes a citation link in the
  // text, so while it streams it shows nothing.
  bool mayBeInlineCitation() const;
};

}  // namespace zorb::markdown
