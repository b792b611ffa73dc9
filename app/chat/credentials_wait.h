// Waiting for the session's credentials before a chat request goes out.
//
// Right after start-up, or while the anonymous account is being set up, the
// session model may not have credentials yet. A send or a regeneration then
// waits here instead of failing. The wait is bounded and follows its task:
// it ends when credentials appear, when the waiting task is cancelled (so a
// stop or a new send of the conversation is not held up behind it), or when
// `limit` has passed on the loop's clock.
//
// Lives on the main loop: await it from a task spawned there.
//
//   auto waited = co_await waitForCredentials(model->credentials, loop, kCredentialsWaitLimit);
//   if (!waited) co_return waited.error();   // cancelled, or no credentials in time
#pragma once

#include <chrono>
#include <optional>

#include "app/session/credentials.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/result.h"
#include "platform/runtime/task.h"

namespace zorb::chat {

// How long a turn waits for credentials before it fails.
inline constexpr std::chrono::seconds kCredentialsWaitLimit{30};

// The error of a wait that ran out of time.
inline constexpr const char* kCredentialsWaitDomain = "chat.credentials";
inline constexpr const char* kCredentialsWaitTimeout = "No credentials arrived in time to send the message.";

// Returns once `credentials` holds a value (at once when it already does).
// Fails with Error::cancelled() when the task is cancelled first, and with
// the timeout error when `limit` passes first. The subscription ends with
// the wait, whichever way it ends.
runtime::Task<Result<void>> waitForCredentials(
    const runtime::CurrentValueSubject<std::optional<session::Credentials>>& credentials, runtime::MainLoop& loop,
    runtime::Clock::Duration limit);

}  // namespace zorb::chat
