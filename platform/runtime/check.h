// ZORB_DCHECK: checks of the code's own rules (threading, preconditions) that
// stop the program at the first broken one; ZORB_CHECK_MSG, the same in
// every build.
//
// A failed check prints "file:line: check failed: <condition>" (and the
// message of the _MSG form) to stderr and aborts. Checks are on when
// ZORB_DCHECK_IS_ON is 1: the top CMakeLists.txt sets it for the Check and
// Debug builds, where the tests run, whatever NDEBUG says. In other builds
// the condition is compiled (so it stays valid code) but never evaluated.
// Keep conditions free of side effects.
//
// Threading: usable on any thread.
//
// Two thread checks are built on it, one a layer each: code that holds its
// main loop checks `loop.assertCurrent()` (that loop's own thread, whichever
// loop it is: a test's, a background one); the UI layer's objects and the
// app code that only touches them check ZORB_ASSERT_UI_THREAD()
// (platform/ui/views/ui_thread.h: the one thread that owns the UI, with no
// loop at hand).
// Example:
//   ZORB_DCHECK(loop.isCurrent());
//   ZORB_DCHECK_MSG(index < size, "row past the end");
#pragma once

#ifndef ZORB_DCHECK_IS_ON
#ifdef NDEBUG
#define ZORB_DCHECK_IS_ON 0
#else
#define ZORB_DCHECK_IS_ON 1
#endif
#endif

namespace zorb::runtime {

// True when ZORB_DCHECK evaluates its condition in this build.
inline constexpr bool kDCheckIsOn = ZORB_DCHECK_IS_ON != 0;

namespace detail {
// Prints where and what failed, then aborts. `message` may be null.
[[noreturn]] void dcheckFailed(const char* file, int line, const char* condition,
                               const char* message) noexcept;
}  // namespace detail

}  // namespace zorb::runtime

#if ZORB_DCHECK_IS_ON
#define ZORB_DCHECK_MSG(condition, message)                                                  \
  (static_cast<bool>(condition)                                                              \
       ? static_cast<void>(0)                                                                \
       : ::zorb::runtime::detail::dcheckFailed(__FILE__, __LINE__, #condition, (message)))
#else
#define ZORB_DCHECK_MSG(condition, message) \
  static_cast<void>(sizeof(static_cast<bool>(condition)) + sizeof(message))
#endif

#define ZORB_DCHECK(condition) ZORB_DCHECK_MSG(condition, nullptr)

// ZORB_CHECK_MSG: the same check in every build, for what a program must
// not go on without (a required dependency missing at construction). It
// prints and aborts as a failed ZORB_DCHECK does.
#define ZORB_CHECK_MSG(condition, message)                                                   \
  (static_cast<bool>(condition)                                                              \
       ? static_cast<void>(0)                                                                \
       : ::zorb::runtime::detail::dcheckFailed(__FILE__, __LINE__, #condition, (message)))
