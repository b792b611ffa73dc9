/*
 * Sorts a link by its scheme into refused, the app's own or outside, then asks about it or opens
 * it accordingly. `canOpen` and `open` both go by `kindOf`, so the same links are refused by
 * either, and only outside links reach GIO. `install` hands the two to a recorder as its
 * callbacks.
 */
#include "platform/desktop/desktop_link_opener.h"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cctype>

#include "platform/foundation/url_components.h"
#include "platform/ui/views/ui_thread.h"

namespace zorb::desktop {
namespace {

std::string lower(std::string s) {
  // `tolower` is undefined for negative values other than EOF, which a plain char above 0x7f can
  // be, hence the unsigned char.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

bool hasControlCharacters(const std::string& url) {
  return std::any_of(url.begin(), url.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
}

// Whether the desktop names a program for links of `scheme`.
bool desktopHandles(const std::string& scheme) {
  GAppInfo* app = g_app_info_get_default_for_uri_scheme(scheme.c_str());
  if (!app) return false;
  g_object_unref(app);
  return true;
}

}  // namespace

DesktopLinkOpener::Kind DesktopLinkOpener::kindOf(const std::string& url) const {
  if (hasControlCharacters(url)) return Kind::refused;
  auto parsed = foundation::UrlComponents::parse(url);
  if (!parsed.ok() || !parsed->scheme()) return Kind::refused;
  const std::string scheme = lower(*parsed->scheme());
  if (std::find(options_.ownSchemes.begin(), options_.ownSchemes.end(), scheme) != options_.ownSchemes.end()) {
    // Own schemes are looked up first, so one without `openOwn` is refused here and never falls
    // through to the desktop.
    return options_.openOwn ? Kind::own : Kind::refused;
  }
  if (scheme == "mailto") return Kind::outside;
  if ((scheme == "http" || scheme == "https") && parsed->host() && !parsed->host()->empty()) return Kind::outside;
  return Kind::refused;
}

bool DesktopLinkOpener::canOpen(const std::string& url) const {
  ZORB_ASSERT_UI_THREAD();
  switch (kindOf(url)) {
    case Kind::refused: return false;
    case Kind::own: return true;
    case Kind::outside: break;
  }
  // `kindOf` gives `outside` only after the same parse yielded a scheme, so neither dereference
  // here can find nothing.
  return desktopHandles(lower(*foundation::UrlComponents::parse(url)->scheme()));
}

bool DesktopLinkOpener::open(const std::string& url) const {
  ZORB_ASSERT_UI_THREAD();
  switch (kindOf(url)) {
    case Kind::refused: return false;
    case Kind::own: options_.openOwn(url); return true;
    case Kind::outside: break;
  }
  GdkDisplay* display = gdk_display_get_default();
  GAppLaunchContext* context = display ? G_APP_LAUNCH_CONTEXT(gdk_display_get_app_launch_context(display)) : nullptr;
  GError* error = nullptr;
  const bool launched = g_app_info_launch_default_for_uri(url.c_str(), context, &error);
  if (error) g_error_free(error);
  if (context) g_object_unref(context);
  return launched;
}

void DesktopLinkOpener::install(ui::SystemRecorder& system) const {
  // Both callbacks hold a bare `this`: the opener must stay in place while the recorder can still
  // call them.
  system.canOpenURL = [this](const std::string& url) { return canOpen(url); };
  system.opener = [this](const std::string& url) { return open(url); };
}

}  // namespace zorb::desktop
