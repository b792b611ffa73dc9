// The thinking state of a reply and its observable holder. Every reply that
// thinks, researches or runs agents carries one ZorbThinkingViewModel, a
// value rebuilt from the message on every update; the reply cell owns one
// ZorbThinkingViewModelWrapper per thinking display and replaces its
// `thinkingViewModel` whole, while `hasStartedAnimationAgentIDs` (the agents
// whose intro has begun) survives those rebuilds, and the hosted thinking
// views send their measured size on `size`.
//
// Plain values and one observable holder; main loop only.
//
//   auto wrapper = std::make_shared<ZorbThinkingViewModelWrapper>(state);
//   wrapper->thinkingViewModel.send(nextState);
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/models/message.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/ui/core/size.h"

namespace zorb::conversation {

struct ZorbBrontalAgent {
  std::string id;
  std::optional<std::string> name;
  double progress = 0;
  bool hasStartedAnimation = false;
  friend bool operator==(const ZorbBrontalAgent&, const ZorbBrontalAgent&) = default;
};

struct ZorbBrontalAgentsState {
  std::optional<models::Date> estimatedCompletionDate;
  std::vector<ZorbBrontalAgent> agents;
  friend bool operator==(const ZorbBrontalAgentsState&, const ZorbBrontalAgentsState&) = default;
};

enum class ReasoningMode { unified, plumbex, plumbexer, thinking, functionCall };

// The state every thinking display shows.
struct ZorbThinkingViewModel {
  ZorbBrontalAgentsState zorbBrontalAgentsState;
  bool isBrontal = false;
  bool useCardPreviewLayout = false;
  std::string rawThinkingTrace;
  std::string rawXMLThinkingTrace;
  std::string thinkingTrace;
  ReasoningMode reasoningMode = ReasoningMode::thinking;
  std::vector<std::string> toolUseCards;
  std::vector<models::ToolUsageResult> toolUsageResults;
  std::vector<models::PlumbexItem> plumbexItems;
  bool isFinished = false;
  models::Message::State messageState = models::Message::State::loading();
  std::optional<models::Date> thinkingStartTime;
  std::optional<models::Date> thinkingEndTime;
  // Field by field; failed states compare by their errors' descriptions.
  friend bool operator==(const ZorbThinkingViewModel&, const ZorbThinkingViewModel&) = default;
};

// The observable thinking state of one reply, shared by the cell, the
// thinking views and the reasoning sheet; the enhanced view sends its
// measured size to `size`.
class ZorbThinkingViewModelWrapper {
 public:
  explicit ZorbThinkingViewModelWrapper(ZorbThinkingViewModel thinkingViewModel)
      : thinkingViewModel(std::move(thinkingViewModel)) {}
  runtime::CurrentValueSubject<ZorbThinkingViewModel> thinkingViewModel;
  runtime::CurrentValueSubject<std::set<std::string>> hasStartedAnimationAgentIDs{{}};
  runtime::CurrentValueSubject<ui::Size> size{ui::Size{0, 0}};
};

}  // namespace zorb::conversation
