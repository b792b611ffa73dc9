/*
 * Drives the real client against a development backend on loopback. SetUp starts the server,
 * makeBackend points a client at its port, and a sign-in sets the headers for the calls that
 * follow. The fixture's methods block by running each task on a main loop of its own, while
 * turnResponseIDs is a coroutine for the caller to await. Backends made by one fixture share its
 * recording context.
 */
#include "api/backend/backend_fixture.h"

#include "tools/devbackend/anon_key.h"
#include "tools/devbackend/anon_user_registry.h"
#include "zorb_api/chat.pb.h"
#include "zorb_api/chat_service.zorb.h"

namespace zorb::backend::testing {

// The server must be up before makeBackend reads its port. A fatal failure here makes GoogleTest
// skip the test body.
void BackendFixture::SetUp() { ASSERT_TRUE(server_.start()); }

std::shared_ptr<ZorbBackend> BackendFixture::makeBackend(std::optional<std::string> version) {
  return std::make_shared<ZorbBackend>(
      ZorbBackendConfig{.host = "http://127.0.0.1", .portText = std::to_string(server_.port()),
                        .appVersion = version},
      context_);
}

// The steps depend on each other: the account is made from the public key, the challenge is issued
// for that account, and the same key signs the challenge. The raw bytes are signed, and base64 is
// used only to carry them in headers. A failed assertion leaves this method alone, so the calling
// test goes on without the headers.
void BackendFixture::signIn(ZorbBackend& backend) {
  AnonKey key;
  auto id = run(backend.signIn().createAnonUser(key.publicKey()));
  ASSERT_TRUE(id.ok());
  auto challenge = run(backend.signIn().createAnonUserChallenge(id.value()));
  ASSERT_TRUE(challenge.ok());
  backend.setHeaders({{"x-anonuserid", id.value()},
                      {"x-challenge", devbackend::base64Encode(challenge.value())},
                      {"x-signature", devbackend::base64Encode(key.sign(challenge.value()))}});
}

SignedInSession BackendFixture::signInWithGoogle(ZorbBackend& backend, const std::string& idToken) {
  auto session = run(backend.signIn().createSessionWithIdToken(idToken, "user"));
  // ASSERT_TRUE cannot be used in a function that returns a value, so a failure is recorded here
  // and an empty session returned.
  EXPECT_TRUE(session.ok());
  if (!session.ok()) return {};
  useSession(backend, session.value());
  return session.value();
}

void BackendFixture::useSession(ZorbBackend& backend, const SignedInSession& session) {
  backend.setHeaders({{"cookie", "sso=" + session.sessionCookie + "; sso-rw=" + session.sessionCookie}});
}

std::shared_ptr<AddResponseStream> BackendFixture::ask(ZorbBackend& backend, const std::string& conversationID,
                                                       const std::string& prompt, const std::string& feature,
                                                       const std::string& action) {
  auto sequence = backend.replies().appChatClient().addResponse(backend.headersWithRequestID());
  zorb_api::AddResponseRequest request;
  request.set_conversation_id(conversationID);
  request.set_message(prompt);
  // send() gives a true value on failure. The stream is returned even then, so the test goes on to
  // read it.
  EXPECT_FALSE(sequence->send(request));
  return backend.replies().consumeAddResponseStream(sequence, feature, action);
}

std::pair<std::string, std::string> BackendFixture::conversationWithTurn(ZorbBackend& backend,
                                                                         const std::string& prompt) {
  auto created = run(backend.conversations().createConversation("", false));
  EXPECT_TRUE(created.ok());
  if (!created.ok()) return {};
  const std::string id = created.value();
  // The stream is taken by value, so the coroutine's frame keeps it alive while it waits for the
  // next chunk.
  auto drain = [](std::shared_ptr<AddResponseStream> s) -> runtime::Task<std::string> {
    std::string responseID;
    for (;;) {
      auto pulled = co_await s->next();
      // An empty pull is the normal end of the answer; a failed one is a result that is present
      // but not ok.
      if (!pulled) co_return responseID;
      EXPECT_TRUE(pulled->ok()) << "the answer failed";
      if (!pulled->ok()) co_return responseID;
      const auto& chunk = pulled->value();
      if (chunk.has_model_response()) responseID = chunk.model_response().response_id();
    }
  };
  return {id, run(drain(ask(backend, id, prompt)))};
}

// The arguments are taken by value because the coroutine may still need them after the caller's
// own are gone.
runtime::Task<std::pair<std::string, std::string>> turnResponseIDs(std::shared_ptr<ZorbBackend> backend,
                                                                   std::string conversationID, std::string text,
                                                                   std::string parentResponseID) {
  zorb_api::AddResponseRequest request;
  request.set_conversation_id(conversationID);
  request.set_message(text);
  request.set_parent_response_id(parentResponseID);
  auto sequence = backend->replies().appChatClient().addResponse(backend->headersWithRequestID());
  std::pair<std::string, std::string> ids;
  if (sequence->send(request)) co_return ids;
  auto stream = backend->replies().consumeAddResponseStream(sequence, "test", "turn");
  for (;;) {
    auto pulled = co_await stream->next();
    if (!pulled || !pulled->ok()) break;
    const auto& chunk = pulled->value();
    // The id is read from the chunk itself, and the part the chunk carries tells whose turn it
    // belongs to.
    if (chunk.has_user_response()) ids.first = chunk.response_id();
    if (chunk.has_model_response()) ids.second = chunk.response_id();
  }
  co_return ids;
}

void SignedInBackendFixture::SetUp() {
  // The base goes first, since the backend needs the port of a running server.
  BackendFixture::SetUp();
  backend_ = makeBackend();
  signIn(*backend_);
}

}  // namespace zorb::backend::testing
