// ArtifactCodeAnimationViewModel: turns a growing text (an artifact's code,
// a thinking trace) into the newest lines to show. Each change of the text
// adds at most one line (the one most recently begun, trimmed), and new
// lines pass at most once every 0.15 s: a line arriving sooner waits for the
// end of the interval, and only the latest waiting line then goes through.
// `displayedLines` publishes the last six lines displayed, oldest first;
// `finish()` publishes the whole history followed by the last line as it
// finally reads.
//
// Lives on the main loop; the throttle runs on `timeline` (the window's),
// which must outlive the model. Lines still waiting when the model goes are
// dropped.
//
//   auto model = ArtifactCodeAnimationViewModel::make(window.timeline());
//   auto sub = model->displayedLines.sink([](const auto& lines) { ... });
//   model->updateCode("line 1\nline 2");
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/current_value_subject.h"
#include "platform/ui/declarative/state.h"
#include "platform/ui/views/timeline.h"

namespace zorb::conversation::artifacts {

struct ArtifactCodeDisplayedLine {
  std::string id;  // a new upper-case UUID per display
  std::string text;
  friend bool operator==(const ArtifactCodeDisplayedLine&, const ArtifactCodeDisplayedLine&) = default;
};

// The non-blank pieces of `text` cut at line feeds, untrimmed, in order.
std::vector<std::string> nonBlankLines(const std::string& text);

class ArtifactCodeAnimationViewModel : public ui::ObservableObject,
                                       public std::enable_shared_from_this<ArtifactCodeAnimationViewModel> {
 public:
  static constexpr double kThrottleInterval = 0.15;

  // Without a timeline new lines pass at once.
  static std::shared_ptr<ArtifactCodeAnimationViewModel> make(ui::Timeline* timeline);
  explicit ArtifactCodeAnimationViewModel(ui::Timeline* timeline) : timeline_(timeline) {}

  runtime::CurrentValueSubject<std::vector<ArtifactCodeDisplayedLine>> displayedLines{
      std::vector<ArtifactCodeDisplayedLine>{}};
  const std::vector<std::string>& currentLines() const { return currentLines_; }
  const std::vector<ArtifactCodeDisplayedLine>& allDisplayedLines() const { return allDisplayedLines_; }
  int maxNumberOfLines = 6;

  // Shows every line of a text already in hand.
  void loadCode(const std::string& code);
  // After each change of the text: at most one new line, throttled.
  void updateCode(const std::string& code);
  // The end of the text: its last line at once, unthrottled.
  void finish();

 private:
  void addNewLineThrottled(std::string line);
  void display(std::string text);
  void publishLast();

  ui::Timeline* timeline_;
  std::vector<std::string> currentLines_;
  std::vector<ArtifactCodeDisplayedLine> allDisplayedLines_;
  std::optional<double> lastPassed_;
  std::optional<std::string> waiting_;
  ui::TimerHandle timer_;
};

}  // namespace zorb::conversation::artifacts
