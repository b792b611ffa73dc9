// Shared by the backend's end-to-end tests: runs tasks to the end, signs in
// anonymous accounts, and starts the development backend on loopback.
#pragma once

#include <gtest/gtest.h>

#include "api/backend/recording_context.h"
#include "api/backend/zorb_backend.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/task_handle.h"
#include "tools/devbackend/dev_backend.h"

namespace zorb::devbackend::testing {
class AnonKey;
}  // namespace zorb::devbackend::testing

namespace zorb::backend::testing {

template <class T>
runtime::Task<void> storeAndStop(runtime::Task<T> task, std::optional<T>* out, runtime::MainLoop* loop) {
  out->emplace(co_await std::move(task));
  loop->stop();
}

// Runs `task` to the end on a main loop on real time (replies come from gRPC's threads).
template <class T>
T run(runtime::Task<T> task) {
  runtime::MainLoop loop;
  std::optional<T> out;
  auto handle = runtime::spawn(loop, storeAndStop<T>(std::move(task), &out, &loop));
  loop.run();
  return std::move(*out);
}

using AnonKey = devbackend::testing::AnonKey;

class BackendFixture : public ::testing::Test {
 protected:
  void SetUp() override;

  std::shared_ptr<ZorbBackend> makeBackend(std::optional<std::string> version = "1.2.3");

  // Signs the backend in as a new anonymous account through its own procedures.
  void signIn(ZorbBackend& backend);

  // Signs the backend in with a Google ID token (the development server
  // trusts any); the session, whose cookie the backend now sends.
  SignedInSession signInWithGoogle(ZorbBackend& backend, const std::string& idToken);

  static void useSession(ZorbBackend& backend, const SignedInSession& session);

  // Opens an add-response call that asks `prompt` in the conversation, as the
  // chat does: the stream of its answer.
  static std::shared_ptr<AddResponseStream> ask(ZorbBackend& backend, const std::string& conversationID,
                                                const std::string& prompt, const std::string& feature = "test",
                                                const std::string& action = "");

  // A new conversation with one finished turn: its id and the answer's
  // response id. The answer must end without a failure.
  std::pair<std::string, std::string> conversationWithTurn(ZorbBackend& backend, const std::string& prompt);

  devbackend::DevBackend server_{{}};
  std::shared_ptr<RecordingContext> context_ = std::make_shared<RecordingContext>();
};

// Asks `text` in the conversation, as a reply to `parentResponseID` when it is
// not empty, and reads the answer to its end: the response ids of the user's
// turn and of the reply (empty when the call failed).
runtime::Task<std::pair<std::string, std::string>> turnResponseIDs(std::shared_ptr<ZorbBackend> backend,
                                                                   std::string conversationID, std::string text,
                                                                   std::string parentResponseID);

// A backend signed in as a new anonymous account, for tests of its calls.
class SignedInBackendFixture : public BackendFixture {
 protected:
  void SetUp() override;

  std::shared_ptr<ZorbBackend> backend_;
};

}  // namespace zorb::backend::testing
