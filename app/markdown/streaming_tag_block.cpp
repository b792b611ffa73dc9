/*
 * Recognises a code block that is really a reply tag still arriving and readies its text for
 * display. `of` compares the start of the block with the known tags and returns a view cut by
 * `withoutOwnClosingFence`; `shownCode` and `mayBeInlineCitation` then work on that view. The
 * value owns no text, so the block it was made from must outlive it.
 */
#include "app/markdown/streaming_tag_block.h"

#include <array>

#include "platform/foundation/unicode_text.h"

namespace zorb::markdown {

namespace {

constexpr std::u16string_view kMask = u"<|CODE_FENCE_MACRO|>";

constexpr std::array<ReplyTagKind, 6> kKinds = {ReplyTagKind::artifact,         ReplyTagKind::inlineImage,
                                               ReplyTagKind::inlineCard,       ReplyTagKind::inlineRenderCard,
                                               ReplyTagKind::inlineSearchImage, ReplyTagKind::toolUsageCard};

}  // namespace

std::optional<StreamingTagBlock> StreamingTagBlock::of(std::u16string_view block) {
  // Every code block of a reply is asked: most open with no tag at all.
  if (!block.starts_with(u"<")) return std::nullopt;
  // The tags' names and closing tags, converted once.
  struct Tag {
    std::u16string name;
    std::u16string closing;
  };
  // Built on first use and only read afterwards; C++ guards the initialisation of a local static,
  // so concurrent first calls are fine.
  static const std::array<Tag, kKinds.size()> kTags = [] {
    std::array<Tag, kKinds.size()> tags;
    for (std::size_t i = 0; i < kKinds.size(); ++i) {
      tags[i].name = foundation::utf8ToUtf16(ReplyTags::tagName(kKinds[i]));
      tags[i].closing = u"</" + tags[i].name + u">";
    }
    return tags;
  }();
  for (std::size_t i = 0; i < kKinds.size(); ++i) {
    // The name is matched as a prefix, so if one name began another, the order of `kKinds` would
    // decide.
    if (!block.substr(1).starts_with(kTags[i].name)) continue;
    if (block.find(kTags[i].closing) != std::u16string_view::npos) return std::nullopt;
    return StreamingTagBlock{kKinds[i], withoutOwnClosingFence(block)};
  }
  return std::nullopt;
}

std::u16string_view StreamingTagBlock::withoutOwnClosingFence(std::u16string_view block) {
  if (!block.ends_with(kMask)) return block;
  std::u16string_view rest = block.substr(0, block.size() - kMask.size());
  while (!rest.empty() && (rest.back() == u' ' || rest.back() == u'\t')) rest.remove_suffix(1);
  // "x\n\n  " before the mask passes and ends up as "x"; "x\n" has no empty line, so the block
  // comes back with its mask.
  if (!rest.ends_with(u"\n\n")) return block;
  while (!rest.empty() && (rest.back() == u'\n' || rest.back() == u' ' || rest.back() == u'\t')) rest.remove_suffix(1);
  return rest;
}

std::string StreamingTagBlock::shownCode() const {
  std::u16string code(text);
  for (std::size_t pos = code.find(kMask); pos != std::u16string::npos; pos = code.find(kMask, pos + 3)) {
    code.replace(pos, kMask.size(), u"```");
  }
  return foundation::utf16ToUtf8(code);
}

bool StreamingTagBlock::mayBeInlineCitation() const {
  if (kind != ReplyTagKind::inlineRenderCard) return false;
  const std::size_t end = text.find(u'>');
  // Without a ">" the type may still be on its way.
  if (end == std::u16string_view::npos) return true;
  return text.substr(0, end).find(u"type=\"render_inline_citation\"") != std::u16string_view::npos;
}

}  // namespace zorb::markdown
