// CompanionsSwitch: whether the Companions page and segment exist. On when
// the user has not switched companions off and the app offers them (the
// voice session's offer once it is made, the "ios_avatars_enabled" gate
// before); a change asks the session to reload.
//
// Lives on the main loop; owned by the main view model.
//
//   companionsSwitch.enableAvatarsPublisher().sink([&](bool on) { showCompanionsSegment(on); });
#pragma once

#include "app/shell/main/main_context.h"
#include "platform/runtime/current_value_subject.h"

namespace zorb::shell {

class CompanionsSwitch {
 public:
  // Starts from the user's own switch.
  explicit CompanionsSwitch(const MainContext& context);

  bool enableAvatars() const { return enableAvatars_.value(); }
  const runtime::CurrentValuePublisher<bool>& enableAvatarsPublisher() const { return enableAvatars_; }
  // A different value asks the session to reload once; an equal one does
  // nothing.
  void setEnableAvatars(bool enabled);

 private:
  const MainContext& context_;
  runtime::CurrentValueSubject<bool> enableAvatars_{false};
};

}  // namespace zorb::shell
