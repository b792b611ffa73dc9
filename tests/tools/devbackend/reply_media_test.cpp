// The development backend's reply media and side records as a client meets
// them on loopback: generated pictures served to the reply's owner only (a
// copy of a shared conversation shows them, and its files, to its new owner),
// an image the reply leaves unfinished, memory references naming the asker's
// own conversations, and a fault marker that makes forgetting fail.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "api/backend/backend_fixture.h"
#include "api/backend/outcome_helpers.h"
#include "tools/devbackend/dev_web_server.h"
#include "tools/devbackend/reply_media.h"
#include "zorb_api/chat.pb.h"
#include "zorb_api/chat_service.zorb.h"

namespace zorb::devbackend {
namespace {

using backend::testing::run;
using backend::testing::value;

// Fetches pictures and files from a web server as different signed-in users and checks who gets
// them, and follows the reply streams and memory calls behind them. SetUp connects the backend's
// reply media and files to the web server, so what a chat reply creates can be requested by path.
// Words in the prompt, such as drawimages, halfdrawn or memoryrefs, choose what the reply
// contains. A request acts for a user by carrying that user's headers, and without them it is
// anonymous.
struct Fetched {
  int status = 0;
  std::string body;
};

// One GET with `headers`, on a connection of its own: the status code (0
// when nothing answered) and the body.
Fetched fetch(int port, const std::string& target, const std::map<std::string, std::string>& headers = {}) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return {};
  }
  // Asking the server to close the connection is what ends the read loop below, which does not
  // look at any content length.
  std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
  for (const auto& [name, v] : headers) request += name + ": " + v + "\r\n";
  request += "\r\n";
  (void)!::write(fd, request.data(), request.size());
  std::string answer;
  char buffer[4096];
  // Reads until the server closes, which gives 0, or until an error, which gives a negative
  // number. What came before either is kept.
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) answer.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  // The status follows the first space: for "HTTP/1.1 403 Forbidden" atoi starts at the 4 and
  // stops at the next space, giving 403.
  const auto space = answer.find(' ');
  if (space == std::string::npos) return {};
  const auto end = answer.find("\r\n\r\n");
  // The body starts after the four characters of the blank line. An answer without one keeps its
  // status and gets an empty body.
  return {std::atoi(answer.c_str() + space + 1), end == std::string::npos ? "" : answer.substr(end + 4)};
}

int statusOf(int port, const std::string& target, const std::map<std::string, std::string>& headers = {}) {
  return fetch(port, target, headers).status;
}

// The path of an address on the test's web server.
std::string pathOf(const std::string& url) {
  const auto scheme = url.find("://");
  // Starts past the "://", whose own slashes would match otherwise: with http it is at 4, so the
  // search begins at 7. A text without a scheme is searched from 0, and one without a slash comes
  // back unchanged.
  const auto slash = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
  return slash == std::string::npos ? url : url.substr(slash);
}

class ReplyMediaTest : public backend::testing::BackendFixture {
 protected:
  void SetUp() override {
    // This override replaces the base fixture's SetUp, so that one has to be called by name, and
    // before server_ is used.
    BackendFixture::SetUp();
    ASSERT_TRUE(web_.start());
    server_.serveReplyMedia(web_);
    server_.serveFiles(web_);
  }
  std::shared_ptr<backend::ZorbBackend> signedIn() {
    // A new client with its own sign-in, so two calls give two different users.
    auto b = makeBackend();
    signIn(*b);
    return b;
  }
  // Every chunk of the answer to `prompt` in `conversationID`.
  std::vector<zorb_api::AddResponseResponse> chunksOf(backend::ZorbBackend& b, const std::string& conversationID,
                                                      const std::string& prompt) {
    // The stream is a parameter and not a capture: a coroutine keeps copies of its parameters in
    // its own frame, while captures would live only as long as the lambda.
    auto drain = [](std::shared_ptr<backend::AddResponseStream> s) -> runtime::Task<std::vector<zorb_api::AddResponseResponse>> {
      std::vector<zorb_api::AddResponseResponse> out;
      for (;;) {
        auto pulled = co_await s->next();
        // The end of the stream and a failure both stop here, so a broken stream looks like a
        // short one.
        if (!pulled || !pulled->ok()) co_return out;
        out.push_back(pulled->value());
      }
    };
    return run(drain(ask(b, conversationID, prompt)));
  }
  static std::vector<std::string> referencedIDs(const std::vector<zorb_api::AddResponseResponse>& chunks) {
    // Keeps the order in which the references arrive, and duplicates too.
    std::vector<std::string> ids;
    for (const auto& c : chunks) {
      for (const auto& r : c.memory_references().references()) ids.push_back(r.conversation_id());
    }
    return ids;
  }

  // Belongs to the derived class and is therefore destroyed before the base's server_, whose media
  // and files it serves.
  DevWebServer web_;
};

TEST_F(ReplyMediaTest, GeneratedPicturesGoToTheOwnerOfTheirReplyOnly) {
  auto owner = signedIn();
  auto other = signedIn();
  auto [conversation, responseID] = conversationWithTurn(*owner, "drawimages of a harbour");
  ASSERT_FALSE(responseID.empty());
  // The address is the reply's id and the picture's index; an unfinished stage of a picture adds
  // its progress, as in -p45.
  const std::string final0 = "/generated/" + responseID + "-0.png";
  const std::string partial1 = "/generated/" + responseID + "-1-p45.png";
  EXPECT_EQ(statusOf(web_.port(), final0, owner->flatHeaders()), 200);
  EXPECT_EQ(statusOf(web_.port(), partial1, owner->flatHeaders()), 200);
  EXPECT_EQ(statusOf(web_.port(), final0, other->flatHeaders()), 403) << "another user";
  EXPECT_EQ(statusOf(web_.port(), final0), 403) << "no credentials";
  // A reply that does not exist gets the same 403 as somebody else's. The 404 below is for a name
  // without a picture index, even when the owner asks.
  EXPECT_EQ(statusOf(web_.port(), "/generated/resp-999-model-0.png", owner->flatHeaders()), 403) << "nobody's reply";
  EXPECT_EQ(statusOf(web_.port(), "/generated/" + responseID + ".png", owner->flatHeaders()), 404) << "no picture index";
  EXPECT_EQ(statusOf(web_.port(), "/profiles/ada_normal.png"), 200) << "profile pictures are public";
}

TEST_F(ReplyMediaTest, ACopyOfASharedConversationShowsItsPicturesAndFilesToItsNewOwner) {
  auto owner = signedIn();
  const auto file = value(run(owner->conversations().uploadFile("harbour.txt", "text/plain", "boats and gulls", false, false)));
  const std::string conversation = value(run(owner->conversations().createConversation("", false)));
  // Built by hand because the request has to carry the uploaded file along with the prompt.
  zorb_api::AddResponseRequest request;
  request.set_conversation_id(conversation);
  request.set_message("drawimages of the harbour in the note");
  request.add_file_attachments(file.file_metadata_id());
  auto sequence = owner->replies().appChatClient().addResponse(owner->headersWithRequestID());
  // send gives back an error when it fails, so false means that the request went out.
  ASSERT_FALSE(sequence->send(request));
  auto drain = [](std::shared_ptr<backend::AddResponseStream> s) -> runtime::Task<std::string> {
    std::string reply;
    for (;;) {
      auto pulled = co_await s->next();
      if (!pulled || !pulled->ok()) co_return reply;
      // The last model response wins. The id stays empty if none arrives, which is checked before
      // it is used.
      if (pulled->value().has_model_response()) reply = pulled->value().model_response().response_id();
    }
  };
  const std::string reply = run(drain(owner->replies().consumeAddResponseStream(sequence, "test", "")));
  ASSERT_FALSE(reply.empty());
  const std::string link = value(run(owner->sharing().shareConversation(conversation, reply)));
  const std::string original = "/generated/" + reply + "-0.png";
  const Fetched originalPicture = fetch(web_.port(), original, owner->flatHeaders());
  ASSERT_EQ(originalPicture.status, 200);

  auto newOwner = signedIn();
  // The share id is whatever follows the last slash of the link.
  const auto copy = value(run(newOwner->conversations().cloneConversation(link.substr(link.rfind('/') + 1))));
  ASSERT_TRUE(copy.conversationID);
  // The copy as cloned, and as the new owner loads it again later.
  for (const auto& shown : {copy, value(run(newOwner->conversations().getConversation(*copy.conversationID)))}) {
    ASSERT_EQ(shown.messages.size(), 2u);
    std::vector<std::string> pictures, files;
    for (const auto& m : shown.messages) {
      for (const auto& image : m.generatedImages) {
        // An image without an address, or with an empty one, is not counted.
        if (image.url && !image.url->empty()) pictures.push_back(pathOf(*image.url));
      }
      // The key has no leading slash, so one is added to make it a path on the web server.
      for (const auto& a : m.messageAttachments) files.push_back("/" + a.remoteKey.value_or(""));
    }
    ASSERT_EQ(pictures.size(), 1u);
    ASSERT_EQ(files.size(), 1u);
    const Fetched picture = fetch(web_.port(), pictures[0], newOwner->flatHeaders());
    EXPECT_EQ(picture.status, 200) << pictures[0];
    // Compared inside EXPECT_TRUE, so a mismatch does not print the bytes of two pictures.
    EXPECT_TRUE(picture.body == originalPicture.body) << "the same picture";
    EXPECT_NE(pictures[0], original) << "under an address of the copy";
    const Fetched attached = fetch(web_.port(), files[0], newOwner->flatHeaders());
    EXPECT_EQ(attached.status, 200) << files[0];
    EXPECT_TRUE(attached.body == "boats and gulls");
    // Access is separate in both directions: the sharer cannot read the copy's file, and the
    // checks after the loop show that the new owner cannot read the originals.
    EXPECT_EQ(statusOf(web_.port(), files[0], owner->flatHeaders()), 403) << "the copy's file is not the sharer's";
  }
  EXPECT_EQ(statusOf(web_.port(), original, newOwner->flatHeaders()), 403) << "the original stays the sharer's";
  EXPECT_EQ(statusOf(web_.port(), "/" + file.file_uri(), newOwner->flatHeaders()), 403);
  EXPECT_EQ(statusOf(web_.port(), "/" + file.file_uri(), owner->flatHeaders()), 200) << "the sharer keeps theirs";
}

TEST_F(ReplyMediaTest, AHalfDrawnImageEndsItsReplyBelowFullProgressAndIsNotKept) {
  auto b = signedIn();
  const std::string conversation = value(run(b->conversations().createConversation("", false)));
  auto chunks = chunksOf(*b, conversation, "halfdrawn lighthouse");
  std::vector<int> progress;
  // Points into chunks, which therefore has to stay alive and unchanged until the last check.
  const zorb_api::Response* finished = nullptr;
  for (const auto& c : chunks) {
    if (c.has_streaming_image_generation_response()) progress.push_back(c.streaming_image_generation_response().progress());
    if (c.has_model_response()) finished = &c.model_response();
  }
  // Progress stops at 45 and never reaches 100, yet the reply itself is complete, so partial is
  // false below.
  EXPECT_EQ(progress, (std::vector<int>{20, 45}));
  ASSERT_NE(finished, nullptr) << "the reply itself ends normally";
  EXPECT_FALSE(finished->partial());
  EXPECT_EQ(finished->generated_image_urls_size(), 0) << "no final picture to keep";
}

TEST_F(ReplyMediaTest, MemoryReferencesNameTheAskersOwnConversationsWhichTheMemoryProceduresFind) {
  auto asker = signedIn();
  // Gives the asker a second conversation, so there is something to refer to besides the one being
  // asked in.
  auto [earlier, a] = conversationWithTurn(*asker, "about cats");
  const std::string current = value(run(asker->conversations().createConversation("", false)));
  const auto ids = referencedIDs(chunksOf(*asker, current, "memoryrefs about pets"));
  EXPECT_EQ(ids, (std::vector<std::string>{earlier, current})) << "the other conversation first, then this one";
  // The ids from the stream go straight into the memory call, so they have to be real conversation
  // ids and not just labels.
  auto memories = value(run(asker->sharing().getMemory(ids)));
  ASSERT_EQ(memories.size(), 2u);
  EXPECT_EQ(memories[0].conversationID, earlier);

  auto stranger = signedIn();
  // The stranger has this one conversation, so any second id in the answer would have come from
  // another user.
  const std::string own = value(run(stranger->conversations().createConversation("", false)));
  EXPECT_EQ(referencedIDs(chunksOf(*stranger, own, "memoryrefs")), std::vector<std::string>{own})
      << "never somebody else's conversation";
}

TEST_F(ReplyMediaTest, ForgettingAConversationTitledWithAFaultFailsWithItAndKeepsTheMemory) {
  auto b = signedIn();
  auto [conversation, a] = conversationWithTurn(*b, "about cats");
  // The marker in the title gives the failure its code and its message: 14 is gRPC's code for
  // unavailable, and the text after it comes back as it stands.
  value(run(b->conversations().updateConversation(conversation, std::string("Cats [fault:status:14:Memory is busy]"))));
  auto forgotten = run(b->sharing().deleteMemory(conversation));
  ASSERT_FALSE(forgotten.ok());
  // The error can hold different kinds of failure, and get_if gives null if this is not an RPC
  // error.
  const auto* failure = std::get_if<rpc::RpcError>(&forgotten.error());
  ASSERT_NE(failure, nullptr);
  EXPECT_EQ(failure->code, rpc::Code::unavailable);
  EXPECT_EQ(failure->message, "Memory is busy");
  EXPECT_EQ(value(run(b->sharing().getMemory({conversation}))).size(), 1u) << "nothing was forgotten";

  // With the marker gone from the title the same call succeeds, so the failure came from the title
  // and left nothing behind that blocks a second try.
  value(run(b->conversations().updateConversation(conversation, std::string("Cats"))));
  value(run(b->sharing().deleteMemory(conversation)));
  EXPECT_TRUE(value(run(b->sharing().getMemory({conversation}))).empty());
}

}  // namespace
}  // namespace zorb::devbackend
