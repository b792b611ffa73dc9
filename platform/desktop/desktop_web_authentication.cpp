/*
 * Shows a web page in a modal window until it navigates to the callback scheme or the person
 * closes it. The factory makes a `Sheet` for each session on one shared web context; `start`
 * builds the window, and the button, the window's close, Escape, a matching navigation and a
 * matching failed load all lead to `finish`. That detaches the sheet from its widgets and passes
 * window and completion to an `Ending`, which `deliver` handles on a later turn of the main loop.
 * The completion is taken only once, so the first ending wins.
 */
#include "platform/desktop/desktop_web_authentication.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cctype>
#include <utility>

#include "platform/ui/views/ui_thread.h"
#include "platform/webkit/webkit_page.h"

namespace zorb::desktop {
namespace {

using authservices::WebAuthenticationSession;
using Completion = WebAuthenticationSession::CompletionHandler;

// Whether `url` is on `scheme` (schemes compare without case).
bool onScheme(const char* url, const std::string& scheme) {
  if (!url || scheme.empty()) return false;
  for (std::size_t i = 0; i < scheme.size(); ++i) {
    if (url[i] == '\0' || std::tolower(static_cast<unsigned char>(url[i])) !=
                              std::tolower(static_cast<unsigned char>(scheme[i]))) {
      return false;
    }
  }
  // The colon must follow directly: for `zorb`, `ZORB:x` matches, while `zorbs:x` has an `s` at
  // index 4 and doesn't.
  return url[scheme.size()] == ':';
}

// An ended sheet: its window goes and the completion runs on the main
// context's next turn, whatever became of the session meanwhile.
struct Ending {
  // Becomes null by itself if the window is destroyed before `deliver` runs.
  GtkWidget* window = nullptr;
  Completion completion;
  std::optional<std::string> url;
  std::optional<Error> error;
};

gboolean deliver(gpointer user) {
  std::unique_ptr<Ending> ending(static_cast<Ending*>(user));
  if (ending->window) {
    // GObject would otherwise keep the address of this field and could write to it after the
    // `Ending` is freed.
    g_object_remove_weak_pointer(G_OBJECT(ending->window), reinterpret_cast<gpointer*>(&ending->window));
    gtk_widget_destroy(ending->window);
  }
  // Runs after the window has gone and touches nothing of the sheet, which may no longer exist.
  ending->completion(std::move(ending->url), std::move(ending->error));
  return G_SOURCE_REMOVE;
}

Error cancelled() {
  return Error(std::string(authservices::kWebAuthenticationSessionErrorDomain), "The operation couldn't be completed.",
               authservices::kCanceledLogin);
}

// One session and its window. `completion_` doubles as the mark that it can still end: `finish`
// and the window's `destroy` handler clear it.
class Sheet final : public WebAuthenticationSession {
 public:
  Sheet(GtkWindow* parent, std::shared_ptr<WebKitWebContext> context, std::string url, std::string scheme,
        Completion completion)
      : parent_(parent),
        context_(std::move(context)),
        url_(std::move(url)),
        scheme_(std::move(scheme)),
        completion_(std::move(completion)) {}

  // Dropping a session that still shows closes its window without a completion. After `finish` the
  // window belongs to the `Ending` and `window_` is null, so nothing is destroyed twice.
  ~Sheet() override {
    if (window_) {
      disconnect();
      gtk_widget_destroy(std::exchange(window_, nullptr));
    }
  }

  void setPrefersEphemeralWebBrowserSession(bool) override {}

  bool start() override {
    ZORB_ASSERT_UI_THREAD();
    if (started_ || !completion_ || !context_) return false;
    started_ = true;
    show();
    return true;
  }

  // Without effect before `start` or after an ending, as `finish` checks for both.
  void cancel() override { finish(std::nullopt, cancelled()); }

 private:
  void show() {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = GTK_WINDOW(window_);
    gtk_window_set_title(window, DesktopWebAuthenticationSessionFactory::kTitle);
    int width = 390, height = 700;
    // Takes the parent's size, or 390 by 700 without one; tied to the parent, the window is
    // destroyed along with it.
    if (parent_) {
      gtk_window_get_size(parent_, &width, &height);
      gtk_window_set_transient_for(window, parent_);
      gtk_window_set_destroy_with_parent(window, TRUE);
      gtk_window_set_position(window, GTK_WIN_POS_CENTER_ON_PARENT);
    }
    gtk_window_set_default_size(window, width, height);
    gtk_window_set_modal(window, TRUE);

    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    GtkWidget* bar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    gtk_container_set_border_width(GTK_CONTAINER(bar), 6);
    GtkWidget* close = gtk_button_new_with_label("Cancel");
    gtk_box_pack_start(GTK_BOX(bar), close, FALSE, FALSE, 0);
    // Where the page is, as the phone's sheet shows its site.
    g_autoptr(GUri) parsed = g_uri_parse(url_.c_str(), G_URI_FLAGS_NONE, nullptr);
    const char* host = parsed ? g_uri_get_host(parsed) : nullptr;
    GtkWidget* site = gtk_label_new(host ? host : "");
    gtk_label_set_ellipsize(GTK_LABEL(site), PANGO_ELLIPSIZE_END);
    gtk_box_set_center_widget(GTK_BOX(bar), site);
    gtk_box_pack_start(GTK_BOX(column), bar, FALSE, FALSE, 0);

    page_ = webkit_web_view_new_with_context(context_.get());
    gtk_box_pack_start(GTK_BOX(column), page_, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(window), column);

    g_signal_connect(close, "clicked", G_CALLBACK(+[](GtkButton*, gpointer self) { static_cast<Sheet*>(self)->cancel(); }),
                     this);
    g_signal_connect(window_, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                       static_cast<Sheet*>(self)->cancel();
                       // TRUE stops GTK from destroying the window itself, which `deliver` will
                       // do.
                       return TRUE;
                     }),
                     this);
    g_signal_connect(window_, "key-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventKey* key, gpointer self) -> gboolean {
                       if (key->keyval != GDK_KEY_Escape) return FALSE;
                       static_cast<Sheet*>(self)->cancel();
                       return TRUE;
                     }),
                     this);
    // Gone with its parent: nothing more to show or complete.
    g_signal_connect(window_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                       auto* sheet = static_cast<Sheet*>(self);
                       // Cleared because the widgets are gone: the destructor and a later `cancel`
                       // then find nothing to act on.
                       sheet->window_ = nullptr;
                       sheet->page_ = nullptr;
                       sheet->completion_ = nullptr;
                     }),
                     this);
    // Connected before loading starts, so that the first navigation is also looked at.
    g_signal_connect(page_, "decide-policy", G_CALLBACK(decide), this);
    g_signal_connect(page_, "load-failed", G_CALLBACK(loadFailed), this);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(page_), url_.c_str());
    gtk_widget_show_all(window_);
    gtk_window_present(window);
    gtk_widget_grab_focus(page_);
  }

  // A navigation to the callback scheme (followed link, sent form, a
  // server's redirect, a new window) ends the sheet instead of loading.
  static gboolean decide(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer self) {
    // Response decisions carry no navigation action, so the cast below fits just these two types;
    // FALSE leaves the choice to WebKit.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      return FALSE;
    }
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    auto* sheet = static_cast<Sheet*>(self);
    if (!onScheme(uri, sheet->scheme_)) return FALSE;
    // The decision is answered before `finish` stops the page, and `uri`, which belongs to the
    // request, is copied for the completion.
    webkit_policy_decision_ignore(decision);
    sheet->finish(std::string(uri), std::nullopt);
    return TRUE;
  }

  // A load of the callback scheme that got past the policy (WebKit cannot
  // load it) ends the sheet the same way; other failures show WebKit's
  // error page, which the person closes.
  static gboolean loadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError*, gpointer self) {
    auto* sheet = static_cast<Sheet*>(self);
    if (!onScheme(uri, sheet->scheme_)) return FALSE;
    sheet->finish(std::string(uri), std::nullopt);
    return TRUE;
  }

  void disconnect() {
    if (page_) {
      // Detached before stopping, because stopping a load can itself raise `load-failed`.
      g_signal_handlers_disconnect_by_data(page_, this);
      webkit_web_view_stop_loading(WEBKIT_WEB_VIEW(page_));
    }
    if (window_) g_signal_handlers_disconnect_by_data(window_, this);
  }

  // Hides the window at once but leaves destroying it and the completion to the main loop: callers
  // are often handlers of that very window or page, and the completion may drop this session.
  void finish(std::optional<std::string> url, std::optional<Error> error) {
    if (!started_ || !completion_) return;
    disconnect();
    if (window_) gtk_widget_hide(window_);
    auto ending = new Ending{std::exchange(window_, nullptr), std::exchange(completion_, nullptr), std::move(url),
                             std::move(error)};
    // A window its parent takes along meanwhile is not destroyed twice.
    if (ending->window) g_object_add_weak_pointer(G_OBJECT(ending->window), reinterpret_cast<gpointer*>(&ending->window));
    page_ = nullptr;
    g_idle_add(deliver, ending);
  }

  GtkWindow* parent_;
  std::shared_ptr<WebKitWebContext> context_;
  std::string url_;
  std::string scheme_;
  Completion completion_;
  bool started_ = false;
  GtkWidget* window_ = nullptr;
  GtkWidget* page_ = nullptr;
};

}  // namespace

DesktopWebAuthenticationSessionFactory::DesktopWebAuthenticationSessionFactory(GtkWindow* parent) : parent_(parent) {}

DesktopWebAuthenticationSessionFactory::~DesktopWebAuthenticationSessionFactory() = default;

std::shared_ptr<WebAuthenticationSession> DesktopWebAuthenticationSessionFactory::makeSession(
    std::string url, std::string callbackURLScheme, Completion completion) {
  ZORB_ASSERT_UI_THREAD();
  // Made at the first session and reused, so later sheets share the state this context keeps. The
  // deleter gives back the reference taken over here.
  if (!context_) {
    context_ = std::shared_ptr<WebKitWebContext>(webkit::newPageWebContext(nullptr),
                                                 [](WebKitWebContext* c) { g_object_unref(c); });
  }
  return std::make_shared<Sheet>(parent_, context_, std::move(url), std::move(callbackURLScheme),
                                 std::move(completion));
}

}  // namespace zorb::desktop
