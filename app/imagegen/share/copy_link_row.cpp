/*
 * Each tap runs the row's action as a detached task and turns its outcome into the flags that
 * state() exposes. tap() sets loading and clears failed before the task is spawned. attempt() then
 * settles the flags, and on success leaves loading on until the timer clears it together with
 * copied.
 */
#include "app/imagegen/share/copy_link_row.h"

#include "platform/runtime/task_handle.h"

namespace zorb::imagegen {

CopyLinkRow::CopyLinkRow(runtime::MainLoop& loop, ui::Timeline& timeline,
                         std::function<runtime::Task<Result<void>>()> action, Haptics haptics)
    : loop_(loop), timeline_(timeline), action_(std::move(action)), haptics_(std::move(haptics)) {}

void CopyLinkRow::haptic(ui::HapticKind kind) const {
  if (haptics_.enabled && haptics_.enabled() && haptics_.play) haptics_.play(kind);
}

void CopyLinkRow::tap() {
  loop_.assertCurrent();
  state_.loading = true;
  state_.failed = false;
  if (!action_) return;
  runtime::spawnDetached(loop_, attempt(weak_from_this(), action_()));
}

runtime::Task<void> CopyLinkRow::attempt(std::weak_ptr<CopyLinkRow> weak, runtime::Task<Result<void>> action) {
  Result<void> result = co_await std::move(action);
  // Locked only after the await, so a pending action does not keep the row alive; if the row is
  // gone, the result is dropped.
  auto self = weak.lock();
  if (!self) co_return;
  if (result.ok()) {
    self->haptic(ui::HapticKind::notificationSuccess);
    self->state_.failed = false;
    self->state_.copied = true;
    self->timeline_.post(kCopiedDuration, [weak] {
      if (auto row = weak.lock()) {
        row->state_.loading = false;
        row->state_.copied = false;
      }
    });
  } else {
    self->haptic(ui::HapticKind::notificationError);
    self->state_.failed = true;
    self->state_.loading = false;
  }
}

}  // namespace zorb::imagegen
