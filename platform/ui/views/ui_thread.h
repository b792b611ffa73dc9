// UiThread: the check that UI objects are used on the main loop's thread.
//
// The first thread that binds (the app's main loop, a test's thread) owns
// the UI; in debug builds every public mutation of the view tree asserts
// that it runs there. Release builds compile the check away.
//
//   UiThread::bindToCurrentThread();
//   ZORB_ASSERT_UI_THREAD();
#pragma once

namespace zorb::ui {

struct UiThread {
  // Makes the calling thread the UI thread.
  static void bindToCurrentThread();
  // True on the UI thread, or when no thread was bound yet (the first user
  // becomes the owner).
  static bool isCurrent();
};

}  // namespace zorb::ui

#ifdef NDEBUG
#define ZORB_ASSERT_UI_THREAD() ((void)0)
#else
#include <cassert>
#define ZORB_ASSERT_UI_THREAD() assert(::zorb::ui::UiThread::isCurrent() && "UI used off the main loop")
#endif
