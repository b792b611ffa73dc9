// ZorbWidgetExtension's C entries: the widget bundle, the shared static
// provider, drawing through the declarative layer, and the intents.
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "extensions/handoff/speech_activity.h"
#include "extensions/widget/activity_views.h"
#include "extensions/widget/widget_extension_abi.h"
#include "extensions/widget/widget_views.h"
#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/text/freetype_text_measurer.h"

namespace zorb::widget {
namespace {

// One row of the bundle table. The strings are literals, so the pointers that widgets() hands to a
// host stay valid while the plug-in is loaded.
struct WidgetEntry {
  const char* kind;
  const char* families;
  const char* displayName;
  const char* description;
  // Lowest system major version on which the widget is listed.
  int fromSystem;
};

// Bundle order: the voice activity, the control (system 18 on), the two
// lock-screen widgets, the compose widget. The activity has no static
// timeline and is drawn by its own presentations.
constexpr WidgetEntry kWidgets[] = {
    {"ZorbControl", "control", nullptr, nullptr, 18},
    {"ZorbNewLockScreen", "accessoryCircular", "Zorb", "Quickly start a new chat with Zorb.", 17},
    {"ZorbVoiceLockScreen", "accessoryCircular", "Zorb", "Quickly start a new voice chat with Nolu.", 17},
    {"ZorbComposeWidget", "systemSmall", "Zorb", "Quickly start a new chat with Zorb.", 17},
};

// Exact match on the kind. The result points into the static table and is not to be freed; nullptr
// means an unknown kind.
const WidgetEntry* widgetOfKind(std::string_view kind) {
  for (const WidgetEntry& w : kWidgets) {
    if (kind == w.kind) return &w;
  }
  return nullptr;
}

// Walks the laid-out views depth first, parents before children, and records those whose
// identifier starts with the prefix. `*count` must start at 0 and ends as the number found, not
// the number stored: three buttons with capacity 2 fill two slots and count 3. With capacity 0
// `links` is not touched and may be null.
void collectLinks(const ui::View* view, const ui::View* root, ZorbWidgetLink* links, std::size_t capacity,
                  std::size_t* count, std::string_view kPrefix = "link:") {
  if (view->accessibilityIdentifier().starts_with(kPrefix)) {
    if (*count < capacity) {
      // Bounds are in the view's own coordinates; converting them to the root gives the widget's
      // frame, which is what the host expects.
      const ui::Rect r = view->convert(view->bounds(), root);
      ZorbWidgetLink& link = links[*count];
      link = {r.origin.x, r.origin.y, r.size.width, r.size.height, {}};
      // The prefix check above keeps this offset inside the identifier. snprintf ends the text
      // with a null and cuts it at 31 characters; the longest intent name used for a button,
      // "VoiceModeDeafenIntent", has 21.
      std::snprintf(link.url, sizeof link.url, "%s", view->accessibilityIdentifier().c_str() + kPrefix.size());
    }
    ++*count;
    // A match ends the descent, so a marked view nested inside another is not listed.
    return;
  }
  for (const auto& sub : view->subviews()) collectLinks(sub.get(), root, links, capacity, count, kPrefix);
}

// Returns the entries' failure code so callers can fail in one statement. A null or zero-sized
// buffer drops the message, and a long message is cut to fit.
int fail(char* error, std::size_t capacity, const std::string& message) {
  if (error != nullptr && capacity > 0) std::snprintf(error, capacity, "%s", message.c_str());
  return -1;
}

// Carries the host's callback and token across the clock's wait, since the clock passes back a
// single pointer.
struct Sleep {
  void (*done)(void*, const char*);
  void* token;
};

}  // namespace
}  // namespace zorb::widget

using namespace zorb::widget;

// Counts past `capacity` and accepts a null `out`, so a host can ask for the size first. System 17
// yields three widgets, 18 yields four and 16 none.
static size_t widgets(int system_major,
                                                                                      ZorbWidgetInfo* out,
                                                                                      size_t capacity) {
  std::size_t count = 0;
  for (const WidgetEntry& w : kWidgets) {
    if (system_major < w.fromSystem) continue;
    if (count < capacity && out != nullptr) out[count] = {w.kind, w.families, w.displayName, w.description};
    ++count;
  }
  return count;
}

static int timeline(const char* kind, double now,
                                                                                    double* entry_dates,
                                                                                    size_t capacity,
                                                                                    const char** reload_policy) {
  const WidgetEntry* widget = kind ? widgetOfKind(kind) : nullptr;
  // The control has no timeline and is refused like an unknown kind. Comparing the whole families
  // string works because the control's row lists that one family.
  if (widget == nullptr || std::string_view(widget->families) == "control") return -1;
  if (entry_dates != nullptr && capacity > 0) entry_dates[0] = now;
  if (reload_policy != nullptr) *reload_policy = "never";
  // The count is 1 even when the caller gave no room for the date.
  return 1;
}

// Checks the request, builds the view, lays it out, writes the PNG and only then fills the
// outputs. A failure therefore leaves `links`, `link_count` and `whole_widget_url` as the caller
// had them.
static int render(
    const ZorbWidgetRenderRequest* request, ZorbWidgetLink* links, size_t capacity, size_t* link_count,
    const char** whole_widget_url, char* error, size_t error_capacity) {
  using namespace zorb;
  if (request == nullptr || request->kind == nullptr || request->family == nullptr || request->png_path == nullptr) {
    return fail(error, error_capacity, "incomplete render request");
  }
  const WidgetEntry* widget = widgetOfKind(request->kind);
  if (widget == nullptr) return fail(error, error_capacity, std::string("unknown widget kind ") + request->kind);
  // Only the compose widget reads the family; the other kinds draw the same view for any known
  // one.
  const auto family = widgetFamilyNamed(request->family);
  if (!family) return fail(error, error_capacity, std::string("unknown widget family ") + request->family);
  // Written as a negated conjunction so that NaN, for which every comparison is false, is refused
  // too. The limits keep a side below 4096 * 4 = 16384 pixels.
  if (!(request->width > 0 && request->height > 0 && request->width < 4096 && request->height < 4096 &&
        request->scale > 0 && request->scale <= 4)) {
    return fail(error, error_capacity, "the widget size or scale is out of range");
  }
  const WidgetLook look{request->accented != 0, request->dark != 0};
  const std::string kind = request->kind;
  ui::Node content;
  ui::Color background = ui::Color::clear();
  // Points at literals only, since the host reads it after this call has returned.
  const char* whole = "";
  if (kind == "ZorbComposeWidget") {
    content = composeWidgetView(*family, look);
    background = widgetContainerColor(look);
  } else if (kind == "ZorbNewLockScreen") {
    content = lockScreenWidgetView(look);
    background = ui::Color::black();  // the lock screen under the clear container
    whole = "widget/lockscreen";
  } else if (kind == "ZorbVoiceLockScreen") {
    content = voiceLockScreenWidgetView(look);
    background = ui::Color::black();
    whole = "widget/voice-mode";
  } else {
    // The kind was already found in kWidgets, so only the control is left here. A new row in that
    // table needs its own branch above or it draws as the control.
    content = controlView(look);
  }
  auto host = std::make_shared<ui::HostingView>(content.frame(request->width, request->height));
  host->respectsSafeArea = false;
  host->setFrame({0, 0, request->width, request->height});
  // Layout has to come before collectLinks, which reads the frames it sets.
  host->layoutIfNeeded();
  ui::RenderOptions options;
  options.scale = request->scale;
  options.background = background;
  // Faces for the control's label, loaded once for the plug-in's life.
  static const auto fonts = ui::FreeTypeTextMeasurer::create();
  // The static keeps ownership and the options only borrow the pointer. If loading failed, that
  // result is kept as well, and drawing goes on without setting the faces.
  if (fonts) options.fonts = fonts->get();
  if (auto written = ui::ViewRenderer::writePng(*host, request->png_path, options); !written) {
    return fail(error, error_capacity, "cannot write " + std::string(request->png_path) + ": " + written.error().message());
  }
  std::size_t count = 0;
  collectLinks(host.get(), host.get(), links, capacity, &count);
  if (link_count != nullptr) *link_count = count;
  if (whole_widget_url != nullptr) *whole_widget_url = whole;
  return 0;
}

// A return of -1 means `done` was not and will not be called. On 0 it has either run already,
// inside this call, or waits for the clock to resume.
static int perform(
    const char* intent, const ZorbIntentClock* clock, void (*done)(void* token, const char* error), void* token,
    int* opens_app) {
  using namespace zorb;
  if (intent == nullptr || done == nullptr) return -1;
  const std::string_view name = intent;
  const handoff::IntentDeclaration* found = nullptr;
  for (const auto& declaration : handoff::kIntents) {
    if (declaration.name == name) found = &declaration;
  }
  if (found == nullptr) return -1;
  // Set before any path that calls `done`, so a callback that runs inside this call already sees
  // the flag.
  if (opens_app != nullptr) *opens_app = found->opensApp ? 1 : 0;
  // Mute and deafen complete after 50 ms of the continuous clock; the others
  // at once.
  if (name == "VoiceModeMuteIntent" || name == "VoiceModeDeafenIntent") {
    // Without a clock there is nothing to wait on, so the intent completes at once and
    // successfully.
    if (clock == nullptr || clock->sleep == nullptr) {
      done(token, nullptr);
      return 0;
    }
    // On the heap because this function returns before the clock resumes. Ownership passes to the
    // resume callback, so the host must call it exactly once, for a cancellation too.
    auto* sleep = new Sleep{done, token};
    // The lambda captures nothing, which lets it convert to the plain function pointer the C
    // interface takes; its state travels in `arg`.
    clock->sleep(clock->host, 0.05, [](void* arg, int cancelled) {
      std::unique_ptr<Sleep> s(static_cast<Sleep*>(arg));
      s->done(s->token, cancelled ? "cancelled" : nullptr);
    }, sleep);
    return 0;
  }
  done(token, nullptr);
  return 0;
}

// Follows the same order as render: the buttons are listed only once the PNG is written, and a
// failure leaves the outputs untouched.
static int renderActivity(
    const ZorbActivityRenderRequest* request, ZorbWidgetLink* buttons, size_t capacity, size_t* button_count,
    char* error, size_t error_capacity) {
  using namespace zorb;
  if (request == nullptr || request->presentation == nullptr || request->content_state_json == nullptr ||
      request->png_path == nullptr) {
    return fail(error, error_capacity, "incomplete activity render request");
  }
  const auto presentation = activityPresentationNamed(request->presentation);
  if (!presentation) {
    return fail(error, error_capacity, std::string("unknown activity presentation ") + request->presentation);
  }
  auto decoded = handoff::decodeSpeechContentState(request->content_state_json);
  // The decoder answers either a message or a state; the message goes to the host unchanged, and
  // past this line the variant holds the state.
  if (const auto* message = std::get_if<std::string>(&decoded)) return fail(error, error_capacity, *message);
  if (!(request->width > 0 && request->height > 0 && request->width < 4096 && request->height < 4096 &&
        request->scale > 0 && request->scale <= 4 && request->text_scale > 0 && request->text_scale <= 4)) {
    return fail(error, error_capacity, "the activity size or scale is out of range");
  }
  ActivityLook look;
  look.textScale = request->text_scale;
  if (request->pressed != nullptr) look.pressed = request->pressed;
  ui::Node content = activityView(*presentation, std::get<handoff::SpeechContentState>(decoded), look);
  auto host = std::make_shared<ui::HostingView>(content.frame(request->width, request->height));
  host->respectsSafeArea = false;
  host->setFrame({0, 0, request->width, request->height});
  host->layoutIfNeeded();
  ui::RenderOptions options;
  options.scale = request->scale;
  // The activity's background tint is black; the island is black too.
  options.background = ui::Color::black();
  // Loaded on the first activity drawn and kept from then on, separately from the faces render
  // holds.
  static const auto fonts = ui::FreeTypeTextMeasurer::create();
  if (fonts) options.fonts = fonts->get();
  if (auto written = ui::ViewRenderer::writePng(*host, request->png_path, options); !written) {
    return fail(error, error_capacity, "cannot write " + std::string(request->png_path) + ": " + written.error().message());
  }
  std::size_t count = 0;
  // With this prefix the `url` field receives the bare intent name, which perform accepts as it
  // stands. The compact and minimal presentations have no buttons and report 0.
  collectLinks(host.get(), host.get(), buttons, capacity, &count, "intent:");
  if (button_count != nullptr) *button_count = count;
  return 0;
}

// The one entry the plug-in exports: the table of its operations.
extern "C" __attribute__((visibility("default"))) const ZorbWidgetExtension* zorb_widget_extension(void) {
  // Filled by position, so the order must follow the struct's fields. Being static, the table
  // outlives the call that returns it.
  static const ZorbWidgetExtension kTable = {ZORB_WIDGET_EXTENSION_ABI_VERSION, widgets, timeline, render,
                                             renderActivity, perform};
  return &kTable;
}
