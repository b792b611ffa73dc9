// The chat job as a person uses it on a terminal and in a pipeline: a
// conversation held on a pseudo-terminal (two prompts into one
// conversation, Ctrl-C stopping a reply mid-stream, Ctrl-D ending), a later
// run continuing it by its id, standard output of every quick job holding
// its answer once and no log line, the log of any job kept off the terminal,
// and JSON events that parse.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/audio/audio_file.h"
#include "platform/foundation/json_coding.h"
#include "tools/devbackend/dev_backend.h"
#include "tools/devbackend/speech_engines.h"
#include "zorb_api/chat_turns.pb.h"
#include "standard_output.h"
#include "tests/tools/program_run.h"

namespace zorb::tools {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using SessionEnd = testing::Ran;

// The program with its standard input, output and error on one
// pseudo-terminal, as a person's shell starts it; `say` types on it.
class TerminalSession {
 public:
  TerminalSession(const fs::path& home, std::vector<std::string> arguments) {
    std::vector<std::string> args = {ZORB_PROGRAM};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<std::string> env = {"ZORB_HOME=" + home.string(), "PATH=/usr/bin:/bin", "TZ=UTC", "TERM=dumb"};
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_ = ::forkpty(&terminal_, nullptr, nullptr, nullptr);
    if (pid_ == 0) {
      ::execve(argv[0], argv.data(), envp.data());
      ::_exit(127);
    }
  }
  ~TerminalSession() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (terminal_ >= 0) ::close(terminal_);
  }

  void say(const std::string& keys) { ASSERT_EQ(::write(terminal_, keys.data(), keys.size()), ssize_t(keys.size())); }

  // Whether the line editor has the terminal (out of canonical mode): keys
  // typed before it took it are read as the terminal's own line, where
  // Ctrl-D is lost once the editor takes over.
  bool waitForEditor() {
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    termios modes = {};
    while (::tcgetattr(terminal_, &modes) == 0 && (modes.c_lflag & ICANON)) {
      if (std::chrono::steady_clock::now() > deadline || !readSome()) return false;
    }
    return true;
  }

  // Whether `text` shows on the terminal after what was already waited for
  // (a minute at most: only a hang takes that long); what came before it
  // is passed over by the next wait.
  bool waitFor(const std::string& text, std::chrono::seconds bound = 60s) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (true) {
      if (auto at = shown_.find(text, seen_); at != std::string::npos) {
        seen_ = at + text.size();
        return true;
      }
      if (std::chrono::steady_clock::now() > deadline || !readSome()) return false;
    }
  }

  // Everything shown until the program ended, and its exit status.
  SessionEnd finish() {
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < deadline && readSome()) {
    }
    int status = 0;
    if (std::chrono::steady_clock::now() >= deadline) ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, shown_, ""};
  }

 private:
  // False once the terminal has closed (EIO when the program is gone).
  bool readSome() {
    pollfd fd = {terminal_, POLLIN, 0};
    if (::poll(&fd, 1, 200) <= 0) return true;
    char buffer[4096];
    const ssize_t n = ::read(terminal_, buffer, sizeof buffer);
    if (n <= 0) return false;
    shown_.append(buffer, std::size_t(n));
    return true;
  }

  pid_t pid_ = -1;
  int terminal_ = -1;
  std::string shown_;
  std::size_t seen_ = 0;
};

using OutputWatch = testing::RunningProgram::OutputWatch;

// The program on pipes: standard output and error apart.
SessionEnd runPiped(const fs::path& home, std::vector<std::string> arguments, const std::string& input = "",
                    const std::vector<std::string>& moreEnvironment = {}, const OutputWatch& watch = {}) {
  std::vector<std::string> env = testing::homeEnvironment(home);
  env.insert(env.end(), moreEnvironment.begin(), moreEnvironment.end());
  return testing::RunningProgram(testing::programWords(ZORB_PROGRAM, std::move(arguments)), std::move(env), input)
      .finish(300s, watch);
}

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

class TerminalConversationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = fs::temp_directory_path() / ("zorb-conversation-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(home_);
    ASSERT_TRUE(backend_.start());
    origin_ = backend_.address() + ":" + std::to_string(backend_.port());
  }
  void TearDown() override { fs::remove_all(home_); }

  // The conversation id of each AddResponse request the backend received.
  std::vector<std::string> requestedConversations() const {
    std::vector<std::string> ids;
    for (const auto& bytes : backend_.receivedAddResponseRequests()) {
      zorb_api::AddResponseRequest request;
      ids.push_back(request.ParseFromString(bytes) ? request.conversation_id() : "unreadable");
    }
    return ids;
  }

  fs::path home_;
  devbackend::DevBackend backend_{{}};
  std::string origin_;
};

TEST_F(TerminalConversationTest, ATerminalHoldsOneConversationThatCtrlCInterruptsAndALaterRunContinues) {
  TerminalSession session(home_, {"--backend", origin_});
  ASSERT_TRUE(session.waitFor("> "));
  session.say("Hello one\r");
  ASSERT_TRUE(session.waitFor("Hello! You said: Hello one\r\n> "));
  // "long" streams some 3,000 words; Ctrl-C once the first have come.
  session.say("Tell a long story\r");
  ASSERT_TRUE(session.waitFor("Paragraph 2 "));
  session.say("\x03");
  // Nothing more of the reply after the terminal's "^C": the line ends
  // there and the prompt follows.
  ASSERT_TRUE(session.waitFor("^C\r\n> ", 30s));
  session.say("Hello two\r");
  ASSERT_TRUE(session.waitFor("Hello! You said: Hello two\r\n> "));
  // Ctrl-C at a half-typed line, no reply in flight: the line is dropped
  // and a fresh prompt shows, as a shell does.
  ASSERT_TRUE(session.waitForEditor());
  session.say("half typ");
  ASSERT_TRUE(session.waitFor("half typ"));
  session.say("\x03");
  ASSERT_TRUE(session.waitFor("^C\r\n> "));
  ASSERT_TRUE(session.waitForEditor());
  session.say("\x04");
  SessionEnd ran = session.finish();
  EXPECT_EQ(ran.status, 0) << ran.out;

  const std::vector<std::string> conversations = requestedConversations();
  ASSERT_EQ(conversations.size(), 3u) << ran.out;
  const std::string id = conversations[0];
  EXPECT_FALSE(id.empty());
  EXPECT_EQ(conversations[1], id);
  EXPECT_EQ(conversations[2], id);
  EXPECT_NE(ran.out.find("conversation: " + id + "\r\n"), std::string::npos) << ran.out;
  // The long reply stopped where Ctrl-C found it, and the server was told.
  EXPECT_EQ(ran.out.find("Paragraph 200 "), std::string::npos) << ran.out;
  bool stopAsked = false;
  for (const auto& path : backend_.receivedPaths()) stopAsked = stopAsked || path.find("Stop") != std::string::npos;
  EXPECT_TRUE(stopAsked);
  // The app's log went to a file in the home, not onto the conversation.
  EXPECT_TRUE(testing::holdsNoLogLine(ran.out)) << ran.out;
  const fs::path logFile = home_ / "zorb.log";
  EXPECT_EQ(occurrences(ran.out, "log goes to " + logFile.string()), 1u) << ran.out;
  std::ifstream log(logFile);
  std::stringstream logged;
  logged << log.rdbuf();
  EXPECT_FALSE(testing::holdsNoLogLine(logged.str()));

  // A later run, in a pipeline, continues the conversation by its id.
  SessionEnd later = runPiped(home_, {"--backend", origin_, "--conversation", id, "And again"});
  EXPECT_EQ(later.status, 0) << later.err;
  EXPECT_EQ(later.out.find("final: Hello! You said: And again\nconversation: " + id + "\n"), later.out.find("final: "))
      << later.out;
  ASSERT_EQ(requestedConversations().size(), 4u);
  EXPECT_EQ(requestedConversations()[3], id);

  // An id the user has no conversation of is said as such (not as a
  // private link to ask access to), and nothing is sent.
  SessionEnd unknown = runPiped(home_, {"--backend", origin_, "--conversation", "conv-none", "Hello?"});
  EXPECT_EQ(unknown.status, 1);
  EXPECT_NE(unknown.err.find("zorb: chat: there is no conversation conv-none for this user\n"), std::string::npos)
      << unknown.err;
  EXPECT_EQ(requestedConversations().size(), 4u);

  // The lines typed are kept in the home for the owner alone, the dropped
  // one not among them; the next conversation on a terminal has them back
  // with the Up key.
  const fs::path history = home_ / "chat_history";
  const fs::perms mode = fs::status(history).permissions();
  EXPECT_EQ(mode & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
  std::ifstream kept(history);
  const std::string keptLines{std::istreambuf_iterator<char>(kept), std::istreambuf_iterator<char>()};
  EXPECT_NE(keptLines.find("Hello"), std::string::npos) << keptLines;
  EXPECT_EQ(keptLines.find("half"), std::string::npos) << keptLines;
  TerminalSession next(home_, {"--backend", origin_});
  ASSERT_TRUE(next.waitFor("> "));
  ASSERT_TRUE(next.waitForEditor());
  next.say("\x1b[A");
  ASSERT_TRUE(next.waitFor("Hello two"));
  next.say("\r");
  ASSERT_TRUE(next.waitFor("Hello! You said: Hello two\r\n> "));
  // Letters beyond ASCII are typed and sent whole.
  ASSERT_TRUE(next.waitForEditor());
  next.say("Grüße für 5 €\r");
  ASSERT_TRUE(next.waitFor("Hello! You said: Grüße für 5 €\r\n> "));
  ASSERT_TRUE(next.waitForEditor());
  next.say("\x04");
  EXPECT_EQ(next.finish().status, 0);
  ASSERT_EQ(requestedConversations().size(), 6u);
}

std::string fileText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Two programs on one home share one development backend: the second talks
// to the backend of the one already running, which knows the home's
// anonymous account; the stored key is never replaced because a backend of
// its own did not know it.
TEST_F(TerminalConversationTest, ASecondProgramOnTheHomeUsesTheRunningProgramsBackend) {
  const fs::path key = home_ / "Keychain" / "com.zorbapp" / "item-authlessAccount";
  TerminalSession first(home_, {});
  ASSERT_TRUE(first.waitFor("> "));
  first.say("Hello one\r");
  ASSERT_TRUE(first.waitFor("Hello! You said: Hello one\r\n> "));
  const std::string stored = fileText(key);
  ASSERT_FALSE(stored.empty());

  SessionEnd second = runPiped(home_, {"Tell me about foxes"});
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(second.err.find("trying to create new one"), std::string::npos) << second.err;
  EXPECT_EQ(second.err.find("memory only"), std::string::npos) << second.err;
  const auto at = second.out.find("conversation: ");
  ASSERT_NE(at, std::string::npos) << second.out;
  const std::string id = second.out.substr(at + 14, second.out.find('\n', at) - at - 14);
  EXPECT_EQ(fileText(key), stored);

  SessionEnd continued = runPiped(home_, {"--conversation", id, "And owls?"});
  EXPECT_EQ(continued.status, 0) << continued.err;
  EXPECT_NE(continued.out.find("final: Hello! You said: And owls?"), std::string::npos) << continued.out;

  ASSERT_TRUE(first.waitForEditor());
  first.say("\x04");
  EXPECT_EQ(first.finish().status, 0);
  EXPECT_FALSE(fs::exists(home_ / "devbackend" / "backend.json")) << "the stopped backend is no longer announced";
  // The next run keeps the state itself and still knows the conversation.
  SessionEnd later = runPiped(home_, {"--conversation", id, "And bats?"});
  EXPECT_EQ(later.status, 0) << later.err;
  EXPECT_EQ(fileText(key), stored);

  // A state folder this run cannot keep is an error, not a backend that
  // knows no one; the stored key stays.
  fs::remove(home_ / "devbackend" / "state.lock");
  fs::create_directory(home_ / "devbackend" / "state.lock");
  SessionEnd unkept = runPiped(home_, {"Hello"});
  EXPECT_EQ(unkept.status, 1) << unkept.err;
  EXPECT_NE(unkept.err.find("cannot be locked"), std::string::npos) << unkept.err;
  EXPECT_EQ(unkept.err.find("trying to create new one"), std::string::npos) << unkept.err;
  EXPECT_EQ(fileText(key), stored);
}

// A FIFO where the history is kept is neither read nor written: the
// conversation goes on, saying the history cannot be kept there.
TEST_F(TerminalConversationTest, AFifoAtTheHistoryDoesNotHoldTheConversation) {
  fs::create_directories(home_);
  ASSERT_EQ(::mkfifo((home_ / "chat_history").c_str(), 0600), 0);
  TerminalSession session(home_, {"--backend", origin_});
  ASSERT_TRUE(session.waitFor("> "));
  session.say("Hello one\r");
  ASSERT_TRUE(session.waitFor("Hello! You said: Hello one\r\n> "));
  ASSERT_TRUE(session.waitForEditor());
  session.say("Hello two\r");
  ASSERT_TRUE(session.waitFor("Hello! You said: Hello two\r\n> "));
  ASSERT_TRUE(session.waitForEditor());
  session.say("\x04");
  SessionEnd ran = session.finish();
  EXPECT_EQ(ran.status, 0) << ran.out;
  EXPECT_NE(ran.out.find("the history cannot be kept in " + (home_ / "chat_history").string()), std::string::npos)
      << ran.out;
  EXPECT_TRUE(fs::is_fifo(home_ / "chat_history"));
}

// Standard output holds what the job was asked for, each reply once, and
// none of the log lines that go to standard error; standard error holds the
// program's own lines and the app's log, nothing else (the empty table of
// reply times a new home starts with is no failure to report).
TEST_F(TerminalConversationTest, StandardOutputOfTheJobsHoldsNoLogLine) {
  static const struct {
    std::vector<std::string> arguments;
    const char* wanted;
  } cases[] = {
      {{"What is a fox? table"}, "final: Here is a comparison:"},
      {{"session"}, "session: anonymous account"},
      {{"sidebar", "--sign-in-google"}, "Conversations\n"},
      {{"screens", "--png", "screen.png"}, "screen written to"},
      {{"report", "Too short", "Hello"}, "report: sent"},
      {{"sign-in", "--skip"}, "sign-in: anonymous account"},
      {{"sign-out"}, "session: signed out"},
      {{"cards", "HOME/cards", "citations"}, "cards: "},
      {{"dictate", "HOME/speech.wav"}, "\n"},
      {{"voice", "--text", "hello there", "--output", "HOME/reply.wav"}, "audio: "},
      {{"open", "--open-url", "https://zorb.example/?q=fox"}, "opened: composer text \"fox\""},
  };
  auto speech = devbackend::synthesizeSpeech("tell me a story", 24000, 130);
  ASSERT_TRUE(speech.ok());
  fs::create_directories(home_);
  ASSERT_TRUE(audio::AudioFile::write((home_ / "speech.wav").string(), *audio::PcmBuffer::mono(24000, speech->samples)).ok());
  for (const auto& c : cases) {
    // Each job in a home of its own: none finds what another stored.
    const fs::path home = home_ / c.arguments[0];
    std::vector<std::string> arguments = c.arguments;
    if (arguments[0] == "screens") arguments[2] = (home_ / arguments[2]).string();
    for (std::string& argument : arguments) {
      if (argument.starts_with("HOME/")) argument = (home_ / argument.substr(5)).string();
    }
    SessionEnd ran = runPiped(home, arguments, "ann@example.com\n");
    EXPECT_EQ(ran.status, 0) << arguments[0] << ": " << ran.err;
    EXPECT_NE(ran.out.find(c.wanted), std::string::npos) << arguments[0] << ": " << ran.out;
    EXPECT_TRUE(testing::holdsNoLogLine(ran.out)) << arguments[0] << ": " << ran.out;
    EXPECT_TRUE(testing::holdsOnlyPrefixedLines(ran.err)) << arguments[0] << ": " << ran.err;
    EXPECT_EQ(ran.out.find("zorb: ready"), std::string::npos) << arguments[0] << ": " << ran.out;
    EXPECT_LE(occurrences(ran.out, "final: "), 1u) << ran.out;
    if (arguments[0] != "voice") {
      EXPECT_EQ(ran.out.find("reply: "), std::string::npos) << ran.out;
    }
    // A drawing signs in on its way, and says nothing of it.
    if (arguments[0] == "screens") {
      EXPECT_EQ(ran.out.find("session: "), std::string::npos) << ran.out;
    }
  }
}

// `zorb cards` prints each line as it happens: the reply's card is on
// standard output while its pictures are still being drawn, and a run
// stopped then keeps it.
TEST_F(TerminalConversationTest, TheCardsJobsLinesComeAsTheyHappen) {
  bool whileRunning = false;
  auto cardShown = [&](const std::string& out, pid_t pid) {
    if (out.find("card posts-1 vane_posts_card\n") == std::string::npos) return false;
    siginfo_t info{};
    const bool ended = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
    whileRunning = !ended && out.find("cards: ") == std::string::npos;
    return true;
  };
  SessionEnd ran = runPiped(home_, {"cards", (home_ / "cards").string(), "--backend", origin_, "posts"}, "", {}, cardShown);
  EXPECT_TRUE(whileRunning) << "the card's line came only as the job ended: " << ran.out;
  EXPECT_NE(ran.out.find("card posts-1 vane_posts_card\n"), std::string::npos) << ran.out << ran.err;
}

// A signed-in person finds the conversation's id in the sidebar's rows and
// continues it from there.
TEST_F(TerminalConversationTest, TheSidebarGivesEachRowTheIdThatContinuesItsConversation) {
  ASSERT_EQ(runPiped(home_, {"session", "--sign-in-google", "--backend", origin_}, "ann@example.com\n").status, 0);
  SessionEnd first = runPiped(home_, {"--backend", origin_, "Tell me about foxes"});
  ASSERT_EQ(first.status, 0) << first.err;
  ASSERT_EQ(requestedConversations().size(), 1u);
  const std::string id = requestedConversations()[0];

  SessionEnd listed = runPiped(home_, {"sidebar", "--backend", origin_});
  ASSERT_EQ(listed.status, 0) << listed.err;
  EXPECT_NE(listed.out.find("  |  " + id + "\n"), std::string::npos) << listed.out;

  SessionEnd continued = runPiped(home_, {"--backend", origin_, "--conversation", id, "And owls?"});
  EXPECT_EQ(continued.status, 0) << continued.err;
  EXPECT_NE(continued.out.find("final: Hello! You said: And owls?\nconversation: " + id + "\n"), std::string::npos)
      << continued.out;
  const auto requests = backend_.receivedAddResponseRequests();
  ASSERT_EQ(requests.size(), 2u);
  zorb_api::AddResponseRequest next;
  ASSERT_TRUE(next.ParseFromString(requests[1]));
  EXPECT_EQ(next.conversation_id(), id);
  // It answers the first turn's reply.
  EXPECT_FALSE(next.parent_response_id().empty());
}

// What the program tells the person reaches the terminal, not only the log
// file that took standard error over.
TEST_F(TerminalConversationTest, ARejectedSessionIsToldOnTheTerminal) {
  ASSERT_EQ(runPiped(home_, {"session", "--sign-in-google", "--backend", origin_}, "ann@example.com\n").status, 0);
  // A new backend knows nothing of the session.
  devbackend::DevBackend other({});
  ASSERT_TRUE(other.start());
  TerminalSession session(home_, {"--backend", other.address() + ":" + std::to_string(other.port()), "Hello"});
  SessionEnd ran = session.finish();
  EXPECT_EQ(ran.status, 1) << ran.out;
  EXPECT_NE(ran.out.find("zorb: session: the server rejected the session"), std::string::npos) << ran.out;
  EXPECT_TRUE(testing::holdsNoLogLine(ran.out)) << ran.out;
}

// Every job keeps the app's log off the terminal: a job other than chat
// logs to the home's file, and its own error still reaches the person.
TEST_F(TerminalConversationTest, AJobsLogGoesToTheFileAndItsErrorToTheTerminal) {
  ASSERT_EQ(runPiped(home_, {"session", "--sign-in-google", "--backend", origin_}, "ann@example.com\n").status, 0);
  devbackend::DevBackend other({});
  ASSERT_TRUE(other.start());
  TerminalSession session(home_, {"sidebar", "--backend", other.address() + ":" + std::to_string(other.port())});
  SessionEnd ran = session.finish();
  EXPECT_NE(ran.status, 0) << ran.out;
  EXPECT_NE(ran.out.find("zorb: the app's log goes to " + (home_ / "zorb.log").string()), std::string::npos) << ran.out;
  EXPECT_NE(ran.out.find("zorb: session: the server rejected the session"), std::string::npos) << ran.out;
  EXPECT_TRUE(testing::holdsNoLogLine(ran.out)) << ran.out;
  std::ifstream file(home_ / "zorb.log");
  const std::string log{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  EXPECT_FALSE(testing::holdsNoLogLine(log)) << log;

  // --verbose keeps the log on the terminal.
  TerminalSession verbose(home_, {"sign-out", "--verbose"});
  SessionEnd told = verbose.finish();
  EXPECT_EQ(told.status, 0) << told.out;
  EXPECT_EQ(told.out.find("zorb: the app's log goes to"), std::string::npos) << told.out;
  EXPECT_FALSE(testing::holdsNoLogLine(told.out)) << told.out;
}

// "printImportantOnly" = "YES" leaves only the important lines in the log,
// whichever part of the app wrote them.
TEST_F(TerminalConversationTest, TheImportantOnlySwitchFiltersEveryLogLine) {
  SessionEnd ran = runPiped(home_, {"--backend", origin_, "Hello"}, "", {"printImportantOnly=YES"});
  ASSERT_EQ(ran.status, 0) << ran.err;
  SessionEnd all = runPiped(home_, {"--backend", origin_, "Hello"});
  ASSERT_EQ(all.status, 0) << all.err;
  EXPECT_FALSE(testing::holdsNoLogLine(all.err)) << "without the switch the log has lines of every level";
  std::istringstream lines(ran.err);
  for (std::string line; std::getline(lines, line);) {
    if (!std::regex_search(line, testing::logLinePattern()) || line.starts_with("[MarkdownView ")) continue;
    EXPECT_NE(line.find("\u2B50\uFE0F] - "), std::string::npos) << line;
  }
}

TEST_F(TerminalConversationTest, JsonPrintsOneObjectALinePerEvent) {
  SessionEnd ran = runPiped(home_, {"--backend", origin_, "--json", "table and code please"});
  ASSERT_EQ(ran.status, 0) << ran.err;
  std::istringstream lines(ran.out);
  std::string line, streamed;
  std::vector<foundation::Json> events;
  while (std::getline(lines, line)) {
    foundation::Json event = foundation::Json::parse(line, nullptr, false);
    ASSERT_FALSE(event.is_discarded()) << line;
    ASSERT_TRUE(event.contains("event")) << line;
    if (event["event"] == "delta") streamed += event["text"].get<std::string>();
    events.push_back(event);
  }
  ASSERT_GE(events.size(), 3u) << ran.out;
  const foundation::Json& final = events.back();
  EXPECT_EQ(final["event"], "final");
  // The deltas add up to the final text, which holds the table.
  EXPECT_EQ(streamed, final["text"].get<std::string>());
  EXPECT_NE(streamed.find("| Language |"), std::string::npos) << streamed;
  ASSERT_EQ(requestedConversations().size(), 1u);
  EXPECT_EQ(final["conversation"], requestedConversations()[0]);
}

// After the text (its citation marks as the server wrote them) comes what
// the reply's cell shows around it: its sources, numbered as their sheet
// lists them, in every form; on a terminal also the
// reasoning's headline and the follow-up suggestions.
TEST_F(TerminalConversationTest, AReplysSourcesFollowItAndOnATerminalItsReasoningAndFollowUps) {
  const std::string sources =
      "source [1] A Practical Guide https://example.com/guide\nsource [2] Field Notes https://example.org/notes\n";
  SessionEnd piped = runPiped(home_, {"--backend", origin_, "cite sources, think and suggest"});
  ASSERT_EQ(piped.status, 0) << piped.err;
  EXPECT_NE(piped.out.find("[x1][x2]. The guide adds more detail [x1].\n" + sources + "conversation: "), std::string::npos)
      << piped.out;
  EXPECT_EQ(piped.out.find("follow-up: "), std::string::npos) << piped.out;

  SessionEnd json = runPiped(home_, {"--backend", origin_, "--json", "cite sources"});
  ASSERT_EQ(json.status, 0) << json.err;
  const foundation::Json final = foundation::Json::parse(json.out.substr(json.out.rfind("{\"event\"")), nullptr, false);
  ASSERT_TRUE(final.contains("sources")) << json.out;
  ASSERT_EQ(final["sources"].size(), 2u);
  EXPECT_EQ(final["sources"][1]["number"], 2);
  EXPECT_EQ(final["sources"][1]["title"], "Field Notes");
  EXPECT_EQ(final["sources"][1]["url"], "https://example.org/notes");

  TerminalSession session(home_, {"--backend", origin_, "cite sources, think and suggest"});
  ASSERT_TRUE(session.waitFor("detail [x1].\r\nreasoning: Thought for "));
  ASSERT_TRUE(session.waitFor("\r\nsource [1] A Practical Guide https://example.com/guide\r\n"
                              "source [2] Field Notes https://example.org/notes\r\n"
                              "follow-up: Tell me more\r\nfollow-up: Give an example\r\n"));
  EXPECT_EQ(session.finish().status, 0);
}

}  // namespace
}  // namespace zorb::tools
