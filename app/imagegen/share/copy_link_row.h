// CopyLinkRow: the copy-link row's behaviour: a tap starts an attempt
// (Working), which ends Copied (for 2.5 s, then Ready again) or Failed
// (until the next tap). Every tap starts a new attempt; nothing blocks it.
// A success or error haptic plays when the user's general haptic setting
// is on.
//
// Lives on the main loop; attempts run as main-loop tasks holding the row
// weakly; the reset runs on `timeline`.
//
//   auto row = std::make_shared<CopyLinkRow>(loop, timeline, [=] { return actions->copyPostLink(); }, haptics);
//   row->tap();
#pragma once

#include <functional>
#include <memory>

#include "app/imagegen/share/share_destinations.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/result.h"
#include "platform/runtime/task.h"
#include "platform/ui/views/system_recorder.h"
#include "platform/ui/views/timeline.h"

namespace zorb::imagegen {

class CopyLinkRow : public std::enable_shared_from_this<CopyLinkRow> {
 public:
  static constexpr double kCopiedDuration = 2.5;

  struct Haptics {
    std::function<bool()> enabled;  // the user's general haptic setting
    std::function<void(ui::HapticKind)> play;
  };

  CopyLinkRow(runtime::MainLoop& loop, ui::Timeline& timeline, std::function<runtime::Task<Result<void>>()> action,
              Haptics haptics);

  const CopyRowState& state() const { return state_; }
  void tap();

 private:
  static runtime::Task<void> attempt(std::weak_ptr<CopyLinkRow> weak, runtime::Task<Result<void>> action);
  void haptic(ui::HapticKind kind) const;

  runtime::MainLoop& loop_;
  ui::Timeline& timeline_;
  std::function<runtime::Task<Result<void>>()> action_;
  Haptics haptics_;
  CopyRowState state_;
};

}  // namespace zorb::imagegen
