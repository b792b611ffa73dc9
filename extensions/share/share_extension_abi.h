/* The share extension's C interface. A host (the system's share sheet, or
 * tools/sharehost) opens the plug-in, looks up `zorb_share_extension_present`
 * and calls it once per share with the extension context and the
 * application object. The extension reads the shared items, copies files
 * into the app group's transfer folder, opens the app with one hand-off
 * link and, half a second after the open call reported back, completes the
 * request through the context.
 *
 * The host keeps everything it passed alive until `complete_request` is
 * called; strings handed to callbacks live only for the call. All callbacks
 * come back on the host's one thread, during or after the call that asked.
 */
#ifndef ZORB_SHARE_EXTENSION_ABI_H
#define ZORB_SHARE_EXTENSION_ABI_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define ZORB_SHARE_EXTENSION_ABI_VERSION 1

typedef enum ZorbShareItemKind {
  ZORB_SHARE_ITEM_URL = 0,    /* `text`: the URL's absolute string */
  ZORB_SHARE_ITEM_STRING = 1, /* `text`: the string (UTF-8) */
  ZORB_SHARE_ITEM_IMAGE = 2,  /* `image`: a decoded picture */
  ZORB_SHARE_ITEM_DATA = 3,   /* `bytes`, `length`: raw bytes */
  ZORB_SHARE_ITEM_OTHER = 4   /* `text`: a description of the item */
} ZorbShareItemKind;

typedef struct ZorbShareImage {
  int32_t width;
  int32_t height;
  const uint8_t* rgba; /* width * height * 4 bytes, rows top to bottom */
} ZorbShareImage;

typedef struct ZorbShareLoadedItem {
  ZorbShareItemKind kind;
  const char* text;
  const uint8_t* bytes;
  size_t length;
  ZorbShareImage image;
} ZorbShareLoadedItem;

/* Exactly one of `item` and `error` is set; neither set is an error too. */
typedef void (*ZorbShareLoadCompletion)(void* token, const ZorbShareLoadedItem* item, const char* error);

typedef struct ZorbShareAttachment {
  const char* const* type_identifiers;
  size_t type_count;
  const char* description;
  int (*has_item_conforming)(void* self, const char* type_identifier);
  void (*load_item)(void* self, const char* type_identifier, ZorbShareLoadCompletion done, void* token);
  void* self;
} ZorbShareAttachment;

typedef struct ZorbShareInputItem {
  int is_extension_item;   /* 0: some other object; the share ends with an error */
  int has_attachments;     /* 0: the item has no attachment list */
  const ZorbShareAttachment* attachments;
  size_t attachment_count;
  const char* description;
} ZorbShareInputItem;

typedef struct ZorbShareExtensionContext {
  const ZorbShareInputItem* items;
  size_t item_count;
  /* The app group's container folder; NULL when the group is not available. */
  const char* app_group_container;
  /* Ends the share: `error` NULL when it was completed, else why not. */
  void (*complete_request)(void* host, const char* error);
  /* Runs `block(arg)` on the host's thread `seconds` from now. */
  void (*run_after)(void* host, double seconds, void (*block)(void* arg), void* arg);
  /* Receives each diagnostic line; may be NULL. */
  void (*log)(void* host, const char* line);
  void* host;
} ZorbShareExtensionContext;

typedef struct ZorbShareApplication {
  /* Opens `url` and calls `done` once the system reported back. */
  void (*open_url)(void* self, const char* url, void (*done)(void* token, int success), void* token);
  void* self;
} ZorbShareApplication;

/* Runs one share. `context` NULL: no extension context (nothing happens).
 * `application` NULL: the app cannot be opened; the request ends with an
 * error. Returns ZORB_SHARE_EXTENSION_ABI_VERSION. */
int zorb_share_extension_present(const ZorbShareExtensionContext* context, const ZorbShareApplication* application);

#ifdef __cplusplus
}
#endif

#endif /* ZORB_SHARE_EXTENSION_ABI_H */
