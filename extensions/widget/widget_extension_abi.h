/* The widget extension's C interface: the bundle's widgets, their
 * timelines, drawing a widget of a family into a PNG with the regions of its
 * links, and the extension's intents. The plug-in exports one entry,
 * `zorb_widget_extension`, which answers the table of these operations; a
 * host (the system, or tools/widgethost) opens the plug-in, checks the
 * table's version and calls the operations on one thread.
 */
#ifndef ZORB_WIDGET_EXTENSION_ABI_H
#define ZORB_WIDGET_EXTENSION_ABI_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#define ZORB_WIDGET_EXTENSION_ABI_VERSION 2

typedef struct ZorbWidgetInfo {
  const char* kind;
  const char* families; /* comma-separated: "systemSmall", "accessoryCircular", "control" */
  const char* display_name; /* NULL when the widget sets none */
  const char* description;  /* NULL when the widget sets none */
} ZorbWidgetInfo;

/* The bundle's widgets on a system of `system_major` (the control only from
 * 18), in bundle order; returns how many there are (at most `capacity` are
 * written). */
typedef size_t (*ZorbWidgetsFn)(int system_major, ZorbWidgetInfo* out, size_t capacity);

/* The timeline of `kind`: one entry dated `now`; `reload_policy` receives
 * "never". Returns the entry count, or -1 for an unknown kind. */
typedef int (*ZorbTimelineFn)(const char* kind, double now, double* entry_dates, size_t capacity,
                              const char** reload_policy);

typedef struct ZorbWidgetLink {
  double x, y, width, height; /* points, in the widget's frame */
  char url[32];               /* the widget link, or "" for the whole widget's */
} ZorbWidgetLink;

typedef struct ZorbWidgetRenderRequest {
  const char* kind;
  const char* family;
  double width, height; /* the family's size on the system, in points */
  double scale;         /* pixels per point */
  int accented;         /* 1: accented rendering mode, 0: full colour */
  int dark;             /* 1: dark appearance */
  const char* png_path;
} ZorbWidgetRenderRequest;

/* Draws the widget and lists its link regions (at most `capacity`);
 * `*whole_widget_url` receives the whole widget's link or "" for none.
 * Returns 0, or -1 with a message in `error` (unknown kind or family, an
 * unwritable file); nothing is written then. */
typedef int (*ZorbRenderFn)(const ZorbWidgetRenderRequest* request, ZorbWidgetLink* links, size_t capacity,
                            size_t* link_count, const char** whole_widget_url, char* error, size_t error_capacity);

typedef struct ZorbActivityRenderRequest {
  /* "lockScreen", "expanded", "compactLeading", "compactTrailing", "minimal" */
  const char* presentation;
  /* The activity's content state as JSON: {"speaking", "muted", "deafened"}. */
  const char* content_state_json;
  double width, height, scale;
  double text_scale;   /* the user's text size relative to body text; 1 by default */
  const char* pressed; /* "mute", "deafen", "close" or NULL */
  const char* png_path;
} ZorbActivityRenderRequest;

/* Draws one presentation of the voice-mode activity and lists its buttons
 * (each `url` holds the intent's name). Returns 0, or -1 with a message in
 * `error` (unknown presentation, malformed state, unwritable file). */
typedef int (*ZorbRenderActivityFn)(const ZorbActivityRenderRequest* request, ZorbWidgetLink* buttons,
                                    size_t capacity, size_t* button_count, char* error, size_t error_capacity);

typedef struct ZorbIntentClock {
  /* Calls `resume(arg, cancelled)` after `seconds` of the host's continuous
   * clock, or with cancelled 1 when the task was cancelled meanwhile. */
  void (*sleep)(void* host, double seconds, void (*resume)(void* arg, int cancelled), void* arg);
  void* host;
} ZorbIntentClock;

/* Runs the extension's `perform` of the named intent; `done(token, error)`
 * receives NULL for an empty result or the cancellation. Returns 0, or -1
 * for an unknown intent (done is not called then). `*opens_app` receives
 * whether running the intent brings the app to the front. */
typedef int (*ZorbPerformFn)(const char* intent, const ZorbIntentClock* clock,
                             void (*done)(void* token, const char* error), void* token, int* opens_app);

/* The extension's operations. A host refuses a table whose `abi_version`
 * differs from the one it was built with. */
typedef struct ZorbWidgetExtension {
  int abi_version;
  ZorbWidgetsFn widgets;
  ZorbTimelineFn timeline;
  ZorbRenderFn render;
  ZorbRenderActivityFn render_activity;
  ZorbPerformFn perform;
} ZorbWidgetExtension;

/* The plug-in's one exported entry; the table lives as long as the plug-in
 * stays loaded. */
const ZorbWidgetExtension* zorb_widget_extension(void);
typedef const ZorbWidgetExtension* (*ZorbWidgetExtensionEntry)(void);

#ifdef __cplusplus
}
#endif

#endif /* ZORB_WIDGET_EXTENSION_ABI_H */
