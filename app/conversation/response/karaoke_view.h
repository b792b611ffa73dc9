// KaraokeView: a voice reply karaoke-style. The whole transcript is laid
// out; its first part, as long in UTF-16 units as the text already spoken,
// is bright and the rest faint. New transcript text fades in at the end
// and newly spoken characters brighten; the text is only ever extended. A
// finished, failed or cancelled reply counts its whole transcript spoken.
//
// KaraokeCoordinator: what the text view last received and how it was last
// measured (an unchanged text at nearly the same width is not measured
// again), and the text view's edit menu ("Unselect", "Select All").
//
// Declarative node; main loop.
//
//   Node voice = KaraokeView(reply);
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/conversation/reasoning/karaoke_ui_text_view.h"
#include "app/models/message.h"
#include "platform/ui/core/content_size_category.h"
#include "platform/ui/declarative/node.h"
#include "platform/ui/views/attributed_text_view.h"

namespace zorb::conversation::reply {

class KaraokeCoordinator : public ui::AttributedTextViewDelegate {
 public:
  explicit KaraokeCoordinator(ui::ContentSizeCategory sizeCategory) : sizeCategory(sizeCategory) {}

  // A new text view showing `text` (spoken) of `fullTranscript`, bright
  // part drawn at once, nothing fading.
  std::shared_ptr<KaraokeUITextView> makeView(const std::string& text, const std::string& fullTranscript);
  // Hands changed values to the text view; equal ones call nothing.
  void update(KaraokeUITextView& view, const std::string& text, const std::string& fullTranscript);
  // The size for a proposed width (none: the widest fitting size).
  ui::Size sizeThatFits(KaraokeUITextView& view, std::optional<double> width, ui::ContentSizeCategory current);

  std::shared_ptr<ui::Menu> editMenu(ui::AttributedTextView& view, ui::TextRange range,
                                     const std::vector<ui::MenuElement>& suggested) override;

  std::string currentText;
  std::string currentTranscript;
  std::optional<std::string> sizedText;
  ui::ContentSizeCategory sizeCategory;
  int measurements = 0;
};

// The spoken text and transcript the text view shows for a reply.
std::pair<std::string, std::string> karaokeTexts(const models::Message& message);
// Length in UTF-16 code units.
std::size_t utf16Length(const std::string& text);

ui::Node KaraokeView(const models::Message& message);

}  // namespace zorb::conversation::reply
