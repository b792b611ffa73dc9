// UiThread: the check that UI objects are used on the main loop's thread.
//
// The first thread that binds (the app's main loop, a test's thread) owns
// the UI; in builds with checks on (ZORB_DCHECK, platform/runtime/check.h)
// every public mutation of the view tree checks that it runs there. Other
// builds compile the check away.
//
//   UiThread::bindToCurrentThread();
//   ZORB_ASSERT_UI_THREAD();
#pragma once

#include "platform/runtime/check.h"

namespace zorb::ui {

struct UiThread {
  // Makes the calling thread the UI thread.
  static void bindToCurrentThread();
  // True on the UI thread, or when no thread was bound yet (the first user
  // becomes the owner).
  static bool isCurrent();
};

}  // namespace zorb::ui

#define ZORB_ASSERT_UI_THREAD() ZORB_DCHECK_MSG(::zorb::ui::UiThread::isCurrent(), "UI used off the main loop")
