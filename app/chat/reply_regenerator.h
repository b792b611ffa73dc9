// ReplyRegenerator: producing a reply again. A plain regeneration or a
// model-steered one adds a new reply as a sibling of the old one under the
// same user message; after a failure, or as the automatic retry of a reply
// the server lost, the new reply takes the old one's place. The work runs as
// the conversation's response task.
//
// Lives on the main loop: call it there (checked). Tasks hold it weakly
// until they start.
//
//   regenerator->regenerateResponse(replyID, std::nullopt, RegenerateOptions::none());
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/chat/regenerate_options.h"
#include "app/chat/turn_services.h"
#include "app/models/tool_overrides.h"
#include "platform/runtime/result.h"
#include "platform/runtime/task.h"

namespace zorb::appui {
class ZorbScrollViewModel;
}

namespace zorb::chat {

class ReplyStreamStarter;
class TurnTasks;

class ReplyRegenerator : public std::enable_shared_from_this<ReplyRegenerator> {
 public:
  ReplyRegenerator(TurnServices services, std::shared_ptr<TurnTasks> tasks,
                   std::shared_ptr<ReplyStreamStarter> starter, std::shared_ptr<appui::ZorbScrollViewModel> scroll);

  // Returns at once; records "chat_regenerate_response", and the work runs in
  // the conversation's task after the cancel step.
  void regenerateResponse(std::string zorbMessageLocalID, std::optional<models::ToolOverrides> toolOverrides,
                          RegenerateOptions options);
  // The regeneration itself, in the conversation's task; ends when the new
  // reply's stream has been consumed.
  runtime::Task<Result<void>> regenerate(std::string zorbMessageLocalID,
                                         std::optional<models::ToolOverrides> toolOverrides,
                                         RegenerateOptions options);

 private:
  static runtime::Task<void> start(std::weak_ptr<ReplyRegenerator> weak, std::string id,
                                   std::optional<models::ToolOverrides> overrides, RegenerateOptions options);
  static runtime::Task<Result<void>> taskBody(std::weak_ptr<ReplyRegenerator> weak, std::string replyLocalID,
                                              std::optional<models::ToolOverrides> overrides,
                                              RegenerateOptions options);

  TurnServices services_;
  std::shared_ptr<TurnTasks> tasks_;
  std::shared_ptr<ReplyStreamStarter> starter_;
  std::shared_ptr<appui::ZorbScrollViewModel> scroll_;
};

}  // namespace zorb::chat
