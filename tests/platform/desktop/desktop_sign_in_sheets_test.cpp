// The desktop's sign-in sheets, answered as a person does: xdotool finds a
// sheet by its title, focuses it and types into it through the X server
// (XTest). The web sheet loads a page of the test's own server, whose form
// redirects to the app's callback scheme.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/desktop_account_sheet.h"
#include "platform/desktop/desktop_authorization_service.h"
#include "platform/desktop/desktop_google_sign_in.h"
#include "platform/desktop/desktop_web_authentication.h"
#include "tests/platform/desktop/desktop_session.h"
#include "tools/devbackend/dev_web_server.h"

namespace zorb::desktop {
namespace {

using authservices::AppleIdCredential;
using authservices::AppleIdRequest;
using authservices::AppleIdScope;
using testing::DesktopSession;
using testing::runServing;
using testing::serveUntil;

// Whether a window titled `title` shows.
bool sheetShows(const std::string& title) {
  bool found = false;
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w; w = w->next) {
    GtkWindow* window = GTK_WINDOW(w->data);
    // Once a match is found it sticks, whatever windows follow. g_strcmp0 copes with windows that
    // have no title.
    found = found || (gtk_widget_get_visible(GTK_WIDGET(window)) && g_strcmp0(gtk_window_get_title(window), title.c_str()) == 0);
  }
  g_list_free(windows);
  return found;
}

// Walks the widget tree depth first and appends each web view it meets to `found`, which it never
// clears, so one vector can gather the views of several windows.
void collectPages(GtkWidget* widget, std::vector<WebKitWebView*>& found) {
  if (WEBKIT_IS_WEB_VIEW(widget)) found.push_back(WEBKIT_WEB_VIEW(widget));
  if (!GTK_IS_CONTAINER(widget)) return;
  // The list belongs to the caller and is freed below; the widgets in it stay with their
  // container.
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList* child = children; child; child = child->next) collectPages(GTK_WIDGET(child->data), found);
  g_list_free(children);
}

// Whether the shown web sheet's page has loaded, as a person sees.
bool pageLoaded() {
  std::vector<WebKitWebView*> pages;
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w; w = w->next) {
    if (gtk_widget_get_visible(GTK_WIDGET(w->data))) collectPages(GTK_WIDGET(w->data), pages);
  }
  g_list_free(windows);
  // Exactly one web view may exist across all visible windows; a second one makes this false. The
  // title has to match the one served at /sign-in, so a view that is idle because it has not begun
  // loading does not count.
  return pages.size() == 1 && !webkit_web_view_is_loading(pages[0]) &&
         g_strcmp0(webkit_web_view_get_title(pages[0]), "Sign in") == 0;
}

// Gives each test the shared session and a keyboard. Keys go to whatever holds the X focus, so a
// test calls focus() before type() or press().
class SignInSheetsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(DesktopSession::get()); }

  // The person focuses the sheet titled `title` once it shows.
  void focus(const std::string& title) {
    ASSERT_TRUE(testing::focusWindow(title)) << "no sheet " << title;
  }
  // xdotool leaves 5 ms between keys, and runServing keeps GTK handling them while the program is
  // still typing.
  void type(const std::string& text) { ASSERT_EQ(runServing({"xdotool", "type", "--delay", "5", text}), 0); }
  // `key` is an X key name, such as Return, Escape or Tab, not text to be typed.
  void press(const std::string& key) { ASSERT_EQ(runServing({"xdotool", "key", key}), 0); }
};

// Records what the service reports, so a test can wait on answered() and then look at which of the
// two arrived.
struct AppleAnswer final : authservices::AuthorizationControllerDelegate {
  std::optional<AppleIdCredential> credential;
  std::optional<Error> error;
  void didCompleteWithAuthorization(const authservices::AuthorizationCredential& c) override {
    // std::get throws when the variant holds another kind of credential, so storing one also
    // proves its type.
    credential = std::get<AppleIdCredential>(c);
  }
  void didCompleteWithError(const Error& e) override { error = e; }
  bool answered() const { return credential || error; }
};

TEST(DesktopAccountSheetAddressTest, OnlyWhatCanBeAnAddressIsTaken) {
  static const struct {
    const char* text;
    bool address;
  } cases[] = {
      {"ana@example.com", true},      {"  ana@example.com ", true}, {"a.b+mfa@mail.example.org", true},
      {"", false},                    {"ana", false},               {"@example.com", false},
      {"ana@", false},                {"ana@example", false},       {"ana@.com", false},
      {"ana@example.", false},        {"an a@example.com", false},  {"ana@b@example.com", false},
  };
  for (const auto& c : cases) EXPECT_EQ(DesktopAccountSheet::looksLikeAddress(c.text), c.address) << c.text;
}

// Calls the static credentialFor directly, so neither a sheet nor a desktop session is needed.
TEST(DesktopAuthorizationServiceCredentialTest, TheAddressIsTheTokenAndTheUserAndTheEmailWhenAskedFor) {
  const auto withEmail = DesktopAuthorizationService::credentialFor(
      "ana@example.com", {AppleIdRequest{{AppleIdScope::fullName, AppleIdScope::email}}});
  EXPECT_EQ(withEmail.user, "ana@example.com");
  EXPECT_EQ(withEmail.identityToken, "ana@example.com");
  EXPECT_EQ(withEmail.email, "ana@example.com");
  // The name was asked for too, yet stays empty: the typed address is the only input.
  EXPECT_FALSE(withEmail.fullName);
  const auto nameOnly =
      DesktopAuthorizationService::credentialFor("ana@example.com", {AppleIdRequest{{AppleIdScope::fullName}}});
  EXPECT_EQ(nameOnly.identityToken, "ana@example.com");
  EXPECT_FALSE(nameOnly.email);
}

TEST_F(SignInSheetsTest, AnAppleIdTypedInTheSheetSignsInOnceItIsAnAddress) {
  DesktopAuthorizationService apple(nullptr);
  auto answer = std::make_shared<AppleAnswer>();
  apple.performRequests({AppleIdRequest{{AppleIdScope::email}}}, answer);
  focus(DesktopAuthorizationService::kTitle);
  // Return on what is not yet an address keeps the sheet; the rest of it
  // typed, Return takes it.
  type("ana");
  press("Return");
  // This wait is meant to run out. It serves the main context for 300 ms, giving a wrongly
  // accepted "ana" time to be reported.
  EXPECT_FALSE(serveUntil([&] { return answer->answered(); }, std::chrono::milliseconds(300)));
  EXPECT_TRUE(sheetShows(DesktopAuthorizationService::kTitle));
  type("@example.com");
  press("Return");
  ASSERT_TRUE(serveUntil([&] { return answer->answered(); }));
  // The message can read `error` because answered() held: with no credential, there is an error.
  ASSERT_TRUE(answer->credential) << answer->error->describe();
  EXPECT_EQ(answer->credential->identityToken, "ana@example.com");
  EXPECT_EQ(answer->credential->email, "ana@example.com");
  EXPECT_FALSE(sheetShows(DesktopAuthorizationService::kTitle));
}

TEST_F(SignInSheetsTest, AClosedAppleSheetIsCancelledAndASecondRequestEndsTheFirst) {
  DesktopAuthorizationService apple(nullptr);
  auto first = std::make_shared<AppleAnswer>();
  auto second = std::make_shared<AppleAnswer>();
  // An empty request list still brings up the sheet, which is all this test needs.
  apple.performRequests({}, first);
  focus(DesktopAuthorizationService::kTitle);
  apple.performRequests({}, second);
  // Both requests use the same title, so the first one's end is awaited before focus() looks for
  // the second sheet.
  ASSERT_TRUE(serveUntil([&] { return first->answered(); }));
  ASSERT_TRUE(first->error);
  EXPECT_EQ(first->error->code(), authservices::kAuthorizationCanceled);
  focus(DesktopAuthorizationService::kTitle);
  press("Escape");
  ASSERT_TRUE(serveUntil([&] { return second->answered(); }));
  ASSERT_TRUE(second->error);
  EXPECT_EQ(second->error->domain(), authservices::kAuthorizationErrorDomain);
  EXPECT_EQ(second->error->code(), authservices::kAuthorizationCanceled);
  // Waits instead of checking once, so the sheet may go a little after its answer.
  EXPECT_TRUE(serveUntil([] { return !sheetShows(DesktopAuthorizationService::kTitle); }));
}

TEST_F(SignInSheetsTest, GooglesSheetSignsInTheTypedAccountAndACloseIsTheUsersCancel) {
  // With no account given, signIn has to ask through the sheet; the next test passes one and gets
  // no sheet.
  DesktopGoogleSignIn google(nullptr, std::nullopt);
  // The outer optional tells whether the callback ran at all; the pair inside holds the user and
  // error it ran with.
  std::optional<std::pair<std::optional<googlesignin::GoogleUser>, std::optional<Error>>> ended;
  auto record = [&](std::optional<googlesignin::GoogleUser> user, std::optional<Error> error) {
    ended.emplace(std::move(user), std::move(error));
  };
  google.signIn(nullptr, std::nullopt, {}, record);
  focus(DesktopGoogleSignIn::kTitle);
  type("bo@example.com");
  press("Return");
  ASSERT_TRUE(serveUntil([&] { return ended.has_value(); }));
  ASSERT_TRUE(ended->first);
  EXPECT_EQ(ended->first->idToken, "bo@example.com");
  EXPECT_EQ(ended->first->email, "bo@example.com");

  // Cleared so that the second wait cannot be satisfied by the first sign-in's result.
  ended.reset();
  google.signIn(nullptr, std::nullopt, {}, record);
  focus(DesktopGoogleSignIn::kTitle);
  press("Escape");
  ASSERT_TRUE(serveUntil([&] { return ended.has_value(); }));
  EXPECT_FALSE(ended->first);
  ASSERT_TRUE(ended->second);
  EXPECT_EQ(ended->second->code(), googlesignin::kGoogleSignInCanceled);
  EXPECT_NE(ended->second->describe().find("user canceled"), std::string::npos);
}

TEST_F(SignInSheetsTest, AGivenGoogleAccountSignsInWithoutASheet) {
  DesktopGoogleSignIn google(nullptr, "cy@example.com");
  std::optional<googlesignin::GoogleUser> user;
  google.signIn(nullptr, std::nullopt, {}, [&](auto signedIn, auto) { user = std::move(signedIn); });
  // The callback must come from a later turn of the main context, never from within signIn, so
  // `user` is still empty here.
  EXPECT_FALSE(user) << "answered inside the call";
  ASSERT_TRUE(serveUntil([&] { return user.has_value(); }));
  EXPECT_EQ(user->idToken, "cy@example.com");
  EXPECT_FALSE(sheetShows(DesktopGoogleSignIn::kTitle));
}

// A sign-in page: a form for the address whose answer redirects to the
// app's callback with it.
class WebSheetTest : public SignInSheetsTest {
 protected:
  void SetUp() override {
    SignInSheetsTest::SetUp();
    site.route("/sign-in", [](const auto&) {
      // The form names no method, so the browser sends a GET with the field in the query, as in
      // /sign-in/done?address=ana%40example.com. The title is the one pageLoaded() looks for.
      return devbackend::DevWebServer::Response{
          200, "text/html",
          "<!doctype html><title>Sign in</title><form action=\"/sign-in/done\"><input name=\"address\">"
          "<button>Continue</button></form>"};
    });
    site.route("/sign-in/done", [](const devbackend::DevWebServer::Request& request) {
      std::string address;
      for (const auto& [name, value] : request.query) {
        // A field without a value counts as empty, and if the name came twice the last one would
        // win.
        if (name == "address") address = value.value_or("");
      }
      // The scheme is deliberately in mixed case, while the session is made with "com.zorbapp":
      // the match must ignore case, and the callback is expected in lower case.
      return devbackend::DevWebServer::Response{302, "text/plain", "", {{"Location", "Com.ZorbApp://done?sessionCookie=" + address}}};
    });
    ASSERT_TRUE(site.start());
  }

  // Starts a session on the sign-in page and hands it over. The caller has to keep the pointer
  // while it wants the sheet, since dropping it closes the sheet.
  std::shared_ptr<authservices::WebAuthenticationSession> open() {
    auto session = sheets.makeSession(site.baseURL() + "/sign-in", "com.zorbapp",
                                      [this](std::optional<std::string> url, std::optional<Error> error) {
                                        // Counted, not just flagged, so a second completion would
                                        // show.
                                        ++completions;
                                        callback = std::move(url);
                                        failure = std::move(error);
                                      });
    EXPECT_TRUE(session->start());
    EXPECT_FALSE(session->start()) << "a session starts once";
    return session;
  }

  // Declared before `sheets`, so it is destroyed after it and the server outlasts the factory.
  devbackend::DevWebServer site;
  DesktopWebAuthenticationSessionFactory sheets{nullptr};
  int completions = 0;
  std::optional<std::string> callback;
  std::optional<Error> failure;
};

TEST_F(WebSheetTest, TheFormSentInThePageEndsTheSheetWithItsCallback) {
  auto session = open();
  focus(DesktopWebAuthenticationSessionFactory::kTitle);
  // The page's field, reached by Tab once the page shows.
  ASSERT_TRUE(serveUntil(pageLoaded));
  press("Tab");
  type("ana@example.com");
  // Return in the form's text field submits it, which leads through /sign-in/done to the callback
  // address.
  press("Return");
  ASSERT_TRUE(serveUntil([&] { return completions > 0; }));
  ASSERT_EQ(completions, 1);
  ASSERT_TRUE(callback) << (failure ? failure->describe() : "neither");
  // The browser sends the @ as %40, so the plain @ here also shows that the server decodes query
  // values.
  EXPECT_EQ(*callback, "com.zorbapp://done?sessionCookie=ana@example.com");
  EXPECT_FALSE(sheetShows(DesktopWebAuthenticationSessionFactory::kTitle));
  // Nothing after the end: a cancel now changes nothing.
  session->cancel();
  // The condition never holds, so this just serves the main context for 200 ms, long enough for a
  // late completion to be counted.
  serveUntil([] { return false; }, std::chrono::milliseconds(200));
  EXPECT_EQ(completions, 1);
}

TEST_F(WebSheetTest, EscapeOrCancelEndsTheSheetAsTheUsersCancel) {
  // Both ways of cancelling run through the same checks, so they must report the same domain and
  // code.
  for (const bool byKey : {true, false}) {
    // The fixture is shared by both rounds; without this the second wait would end at once on the
    // first round's completion.
    completions = 0;
    auto session = open();
    focus(DesktopWebAuthenticationSessionFactory::kTitle);
    if (byKey) {
      press("Escape");
    } else {
      session->cancel();
    }
    ASSERT_TRUE(serveUntil([&] { return completions > 0; })) << byKey;
    EXPECT_FALSE(callback);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->domain(), authservices::kWebAuthenticationSessionErrorDomain);
    EXPECT_EQ(failure->code(), authservices::kCanceledLogin);
    // The old sheet must be gone before the next round, whose focus() looks for the same title.
    EXPECT_TRUE(serveUntil([] { return !sheetShows(DesktopWebAuthenticationSessionFactory::kTitle); }));
  }
}

TEST_F(WebSheetTest, ASessionDroppedWhileShownClosesItsSheetUncompleted) {
  auto session = open();
  // Makes sure the sheet is really on the screen before the session is dropped.
  focus(DesktopWebAuthenticationSessionFactory::kTitle);
  // Releases the test's own reference, without calling cancel().
  session.reset();
  EXPECT_TRUE(serveUntil([] { return !sheetShows(DesktopWebAuthenticationSessionFactory::kTitle); }));
  // Leaves time for a completion that should not come; the count must still be zero afterwards.
  serveUntil([] { return false; }, std::chrono::milliseconds(200));
  EXPECT_EQ(completions, 0);
}

}  // namespace
}  // namespace zorb::desktop
