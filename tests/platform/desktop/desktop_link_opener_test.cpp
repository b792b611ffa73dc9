/*
 * Checks which links the desktop opener hands to the desktop's programs, which it passes back to
 * the app and which it refuses. The fixture registers a small shell script as the handler for
 * http, https and mailto, and the script appends its argument to a record file. Tests open links
 * through a SystemRecorder or the opener itself, then read that file to see what was really
 * started. The script runs as a separate process, so its lines are waited for with serveUntil.
 */
#include "platform/desktop/desktop_link_opener.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/platform/desktop/desktop_session.h"

namespace zorb::desktop {
namespace {

using testing::DesktopSession;
using testing::serveUntil;

// A browser and mail program of the test's own: a program registered in
// the private XDG data folder as the default for web and mail links, which
// writes each link it is started with to a file, one a line.
class LinkOpenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    session = DesktopSession::get();
    ASSERT_TRUE(session);
    record = session->root() / "opened-links";
    // A record left by an earlier test would otherwise count as links opened in this one.
    std::filesystem::remove(record);
    const std::filesystem::path program = session->root() / "record-link";
    {
      // The scope closes the script, so it is fully written before anything can run it.
      std::ofstream script(program);
      // The script quotes "$1" and prints it with '%s', so the link is recorded as received.
      // Appending lets two runs share the file.
      script << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << record.string() << "'\n";
    }
    // The handler has to be executable, which a newly written file is not.
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    {
      std::ofstream entry(session->dataHome() / "applications" / "zorb-test-browser.desktop");
      // `%u` passes a single URL to the program, and NoDisplay keeps the entry out of menus while
      // it still serves as a handler.
      entry << "[Desktop Entry]\nType=Application\nName=Test Browser\nNoDisplay=true\n"
            << "Exec=" << program.string() << " %u\n"
            << "MimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;\n";
    }
    // Names the entry as the default for the three schemes. The stream closes when SetUp returns,
    // before the test body runs.
    std::ofstream defaults(session->configHome() / "mimeapps.list");
    defaults << "[Default Applications]\n"
             << "x-scheme-handler/http=zorb-test-browser.desktop\n"
             << "x-scheme-handler/https=zorb-test-browser.desktop\n"
             << "x-scheme-handler/mailto=zorb-test-browser.desktop\n";
  }

  std::vector<std::string> opened() const {
    // Before the first link is recorded the file doesn't exist; the stream then fails to open and
    // the result is an empty list, so callers can poll this.
    std::ifstream in(record);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  DesktopSession* session = nullptr;
  std::filesystem::path record;
};

TEST_F(LinkOpenerTest, WebAndMailLinksOpenInTheDesktopsProgramWithTheLinkAsGiven) {
  std::vector<std::string> own;
  // `zorb` links go to this callback, so they land in `own` and are missing from the record file.
  DesktopLinkOpener links({.ownSchemes = {"zorb"}, .openOwn = [&](const std::string& url) { own.push_back(url); }});
  ui::SystemRecorder system;
  links.install(system);

  std::vector<bool> answers;
  // The `&` and `$(id)` would change if a shell interpreted the link on its way, so finding them
  // in the record shows that it was passed as a plain argument.
  system.openURL("https://zorb.example/legal/terms-of-service?x=1&y=$(id)", [&](bool ok) { answers.push_back(ok); });
  system.openURL("mailto:help@zorb.example?subject=Hi%20there", [&](bool ok) { answers.push_back(ok); });
  system.openURL("zorb://conversation/abc", [&](bool ok) { answers.push_back(ok); });
  EXPECT_EQ(answers, (std::vector<bool>{true, true, true}));
  ASSERT_TRUE(serveUntil([&] { return opened().size() == 2; }));
  auto lines = opened();
  std::sort(lines.begin(), lines.end());  // two programs, started in either order
  EXPECT_EQ(lines, (std::vector<std::string>{"https://zorb.example/legal/terms-of-service?x=1&y=$(id)",
                                             "mailto:help@zorb.example?subject=Hi%20there"}));
  EXPECT_EQ(own, (std::vector<std::string>{"zorb://conversation/abc"}));
  // The recorder counts the app's own link too: two started programs and one link handled inside
  // make three.
  EXPECT_EQ(system.openedURLs.size(), 3u);
}

TEST_F(LinkOpenerTest, LinksOfOtherSchemesOrWithoutAHostAreRefusedAndNothingStarts) {
  DesktopLinkOpener links({.ownSchemes = {"zorb"}, .openOwn = [](const std::string&) {}});
  ui::SystemRecorder system;
  links.install(system);
  // Covers other schemes, web links with no host, text that is no link, a line break after a valid
  // address, and the empty string.
  static const char* const refused[] = {
      "file:///etc/passwd",  "javascript:alert(1)", "instagram://library", "quillet://",
      "https://",            "http:relative",       "ftp://zorb.example/", "not a link",
      "https://zorb.example/\n--help", "",
  };
  for (const char* url : refused) {
    EXPECT_FALSE(links.canOpen(url)) << url;
    // Starts as true, so a callback that is never called fails the check as well as a wrong
    // answer.
    bool answer = true;
    system.openURL(url, [&](bool ok) { answer = ok; });
    EXPECT_FALSE(answer) << url;
  }
  EXPECT_TRUE(system.openedURLs.empty());
  // Started programs would have written by the time a last link opens.
  ASSERT_TRUE(links.open("https://zorb.example/last"));
  ASSERT_TRUE(serveUntil([&] { return !opened().empty(); }));
  EXPECT_EQ(opened(), (std::vector<std::string>{"https://zorb.example/last"}));
}

TEST_F(LinkOpenerTest, OwnSchemesWithoutAWayIntoTheAppAreRefused) {
  // The scheme is declared as the app's own, but no openOwn is given, so there is nowhere to send
  // the link.
  DesktopLinkOpener links({.ownSchemes = {"zorb"}});
  EXPECT_FALSE(links.canOpen("zorb://conversation/abc"));
  EXPECT_FALSE(links.open("zorb://conversation/abc"));
  // Schemes are matched without regard to case, and web links don't depend on openOwn.
  EXPECT_TRUE(links.canOpen("HTTPS://zorb.example/"));
}

}  // namespace
}  // namespace zorb::desktop
