#include "app/conversation/artifacts/artifact_code_animation_model.h"

#include "platform/foundation/uuid.h"
#include "platform/ui/views/ui_thread.h"

namespace zorb::conversation::artifacts {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string trimmedCode(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && isSpace(s[b])) ++b;
  while (e > b && isSpace(s[e - 1])) --e;
  return s.substr(b, e - b);
}

ArtifactCodeDisplayedLine newLine(std::string text) {
  return {foundation::Uuid::random().uuidString(), std::move(text)};
}

}  // namespace

std::vector<std::string> nonBlankLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find('\n', start);
    std::string piece = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!trimmedCode(piece).empty()) lines.push_back(std::move(piece));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

std::shared_ptr<ArtifactCodeAnimationViewModel> ArtifactCodeAnimationViewModel::make(ui::Timeline* timeline) {
  return std::make_shared<ArtifactCodeAnimationViewModel>(timeline);
}

void ArtifactCodeAnimationViewModel::publishLast() {
  const std::size_t n = maxNumberOfLines > 0 ? static_cast<std::size_t>(maxNumberOfLines) : 0;
  const std::size_t from = allDisplayedLines_.size() > n ? allDisplayedLines_.size() - n : 0;
  displayedLines.send(std::vector<ArtifactCodeDisplayedLine>(allDisplayedLines_.begin() + static_cast<long>(from),
                                                             allDisplayedLines_.end()));
  objectWillChange();
}

void ArtifactCodeAnimationViewModel::loadCode(const std::string& code) {
  ZORB_ASSERT_UI_THREAD();
  currentLines_ = nonBlankLines(code);
  for (const std::string& line : currentLines_) allDisplayedLines_.push_back(newLine(line));
  publishLast();
}

void ArtifactCodeAnimationViewModel::updateCode(const std::string& code) {
  ZORB_ASSERT_UI_THREAD();
  std::vector<std::string> lines = nonBlankLines(code);
  const bool grew = lines.size() > currentLines_.size();
  std::string last = grew ? trimmedCode(lines.back()) : std::string();
  currentLines_ = std::move(lines);
  if (grew) addNewLineThrottled(std::move(last));
}

void ArtifactCodeAnimationViewModel::finish() {
  ZORB_ASSERT_UI_THREAD();
  if (currentLines_.empty()) return;
  std::vector<ArtifactCodeDisplayedLine> all = allDisplayedLines_;
  all.push_back(newLine(currentLines_.back()));
  displayedLines.send(std::move(all));
  objectWillChange();
}

void ArtifactCodeAnimationViewModel::display(std::string text) {
  allDisplayedLines_.push_back(newLine(std::move(text)));
  publishLast();
}

void ArtifactCodeAnimationViewModel::addNewLineThrottled(std::string line) {
  if (!timeline_) {
    display(std::move(line));
    return;
  }
  const double now = timeline_->now();
  if (!timer_.isScheduled() && (!lastPassed_ || now - *lastPassed_ >= kThrottleInterval)) {
    lastPassed_ = now;
    display(std::move(line));
    return;
  }
  waiting_ = std::move(line);
  if (timer_.isScheduled()) return;
  const double due = *lastPassed_ + kThrottleInterval - now;
  std::weak_ptr<ArtifactCodeAnimationViewModel> weak = weak_from_this();
  timer_ = timeline_->schedule(due > 0 ? due : 0, [weak] {
    auto self = weak.lock();
    if (!self || !self->waiting_) return;
    self->timer_.release();
    self->lastPassed_ = self->timeline_->now();
    std::string text = std::move(*self->waiting_);
    self->waiting_.reset();
    self->display(std::move(text));
  });
}

}  // namespace zorb::conversation::artifacts
