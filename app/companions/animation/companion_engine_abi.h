/* The C interface between the app and the companion 3D engine, a plug-in
 * loaded at run time with dlopen. Only C types cross it: 32-bit integers and
 * floats, booleans, NUL-terminated UTF-8 texts valid during the call, float
 * arrays as element pointer plus a separate 32-bit count, and engine-owned
 * memory that the app copies at once.
 *
 * Binding: the plug-in exports one symbol, `zce_entry`, returning the entry
 * table below. The app takes the instance (`get_instance`), gives it its data
 * bundle id, registers its notification table (`register_api_for_native_calls`)
 * and runs it embedded. While it registers, the engine hands each of its
 * functions to the app through `on_set_delegate` with the function's id; the
 * app calls those functions on its main thread. The engine advances only in
 * `tick`, called by the app's display link; notifications arrive during the
 * calls the app makes (tick included), on the same thread.
 *
 * Example (app side):
 *   const ZceEntry* entry = ((const ZceEntry* (*)(void))dlsym(h, "zce_entry"))();
 *   ZceEngine* engine = entry->get_instance();
 *   entry->register_api_for_native_calls(engine, &calls);
 *   entry->run_embedded(engine, argc, argv);
 */
#ifndef ZORB_COMPANION_ENGINE_ABI_H
#define ZORB_COMPANION_ENGINE_ABI_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define ZCE_ABI_VERSION 1

/* Sizes of one pose frame (71 bones: positions, then rotations) and one
 * face frame (52 blend-shape weights), and the face weights the engine
 * reads for the mouth. */
#define ZCE_BONES_COUNT 71
#define ZCE_POSE_FLOATS (ZCE_BONES_COUNT * 7)
#define ZCE_BLENDSHAPES_COUNT 52
#define ZCE_BLEND_JAW_OPEN 17
#define ZCE_BLEND_MOUTH_CLOSE 18
#define ZCE_BLEND_MOUTH_FUNNEL 19

typedef struct ZceEngine ZceEngine;

/* Three floats by value. */
typedef struct SharedVector3 {
  float x, y, z;
} SharedVector3;

/* An engine-owned BGRA frame (8 bits a channel, premultiplied alpha), valid
 * until the app calls the free-texture function (recording) or the next
 * call into the engine (root view). */
typedef struct ZceTexture {
  const uint8_t* bgra;
  int32_t width;
  int32_t height;
  int32_t bytes_per_row;
} ZceTexture;

/* The engine's functions, in the order the engine registers them. The
 * typedef after each id is its signature. */
typedef enum ZceDelegateId {
  ZCE_SWITCH_LOG_LEVEL = 0,           /* ZceFnI32 */
  ZCE_SET_REMOTE_ASSET_BUNDLES_URL,   /* ZceFnStr */
  ZCE_LOAD_CHARACTER,                 /* ZceFnLoadCharacter */
  ZCE_UNLOAD_CHARACTER,               /* ZceFnVoid */
  ZCE_GET_THREE_FRAMES,               /* ZceFnGetFrames */
  ZCE_GET_TWO_BLEND_SHAPES_FRAMES,    /* ZceFnGetFrames */
  ZCE_GET_CAMERA_POSITION,            /* ZceFnGetVector3 */
  ZCE_PLAY_CHARACTER_SPEECH,          /* ZceFnPlayCharacterSpeech */
  ZCE_APPEND_AUDIO,                   /* ZceFnFloats */
  ZCE_APPEND_ANIMATION,               /* ZceFnAppendAnimation */
  ZCE_APPEND_BLEND_SHAPES_DATA,       /* ZceFnFloats */
  ZCE_INTERRUPT_AND_APPEND,           /* ZceFnInterruptAndAppend */
  ZCE_INTERRUPT,                      /* ZceFnVoid */
  ZCE_INTERRUPT_AND_PLAY,             /* ZceFnI32Bool */
  ZCE_START_REVIEW,                   /* ZceFnVoid */
  ZCE_STOP_REVIEW,                    /* ZceFnVoid */
  ZCE_PLAY_REVIEW,                    /* ZceFnVoid */
  ZCE_PAUSE_REVIEW,                   /* ZceFnVoid */
  ZCE_SET_REVIEW_PROGRESS,            /* ZceFnF32 */
  ZCE_GET_REVIEW_PROGRESS,            /* ZceFnGetF32 */
  ZCE_GET_REVIEW_AUDIO_SAMPLES_COUNT, /* ZceFnGetI32 */
  ZCE_GET_REVIEW_AUDIO_SAMPLES,       /* ZceFnGetFloats */
  ZCE_START_VIDEO_RECORDING,          /* ZceFnStartVideoRecording */
  ZCE_CANCEL_VIDEO_RECORDING,         /* ZceFnVoid */
  ZCE_FREE_RENDER_TEXTURE,            /* ZceFnVoid */
  ZCE_UPDATE_PERSONALITY,             /* ZceFnI32 */
  ZCE_GET_LAST_AUDIO_PLAYED_TIME_MS,  /* ZceFnGetI32 */
  ZCE_PLAY_EFFECT,                    /* ZceFnI32Bool */
  ZCE_BUFF_STATE,                     /* ZceFnI32 */
  ZCE_CHANGE_ACTIVE_BACKGROUND,       /* ZceFnI32 */
  ZCE_LOAD_DYNAMIC_BACKGROUND,        /* ZceFnLoadDynamicBackground */
  ZCE_CHANGE_CLOTH,                   /* ZceFnStrBool */
  ZCE_CHANGE_HAIR,                    /* ZceFnStr */
  ZCE_CHANGE_HAIR_COLOR,              /* ZceFnF32x4 */
  ZCE_CHANGE_OUTFIT_BACKGROUND,       /* ZceFnStr */
  ZCE_SET_BACKGROUND_TIMING_MODE,     /* ZceFnI32 */
  ZCE_BUTTON_PRESSED,                 /* ZceFnBool */
  ZCE_LOAD_VRM_CHARACTER,             /* ZceFnStr */
  ZCE_GET_REVIEW_POSITIONS_COUNT,     /* ZceFnGetI32 */
  ZCE_GET_REVIEW_ROTATIONS_COUNT,     /* ZceFnGetI32 */
  ZCE_GET_REVIEW_POSITIONS,           /* ZceFnGetFloats */
  ZCE_GET_REVIEW_ROTATIONS,           /* ZceFnGetFloats */
  ZCE_AUDIO_SETTINGS_RESET,           /* ZceFnVoid */
  ZCE_SET_CAMERA_DISTANCE,            /* ZceFnF32 */
  ZCE_GET_BACKGROUND_NAMES,           /* ZceFnGetNames */
  ZCE_UPDATE_STICKER_TEXT,            /* ZceFnStr */
  /* Registered by the engine, accepted and not used by the app. */
  ZCE_GET_BINDING_POSE_OFFSETS,
  ZCE_GET_VROID_SCENE_ID,
  ZCE_SWITCH_VOLUME_PRESET,
  ZCE_GET_DEVICE_MODEL,
  ZCE_GET_GRAPHICS_DEVICE_NAME,
  ZCE_DELEGATE_COUNT
} ZceDelegateId;

typedef void (*ZceAnyFn)(void);
typedef void (*ZceFnVoid)(void);
typedef void (*ZceFnI32)(int32_t);
typedef void (*ZceFnF32)(float);
typedef void (*ZceFnBool)(bool);
typedef void (*ZceFnStr)(const char*);
typedef void (*ZceFnI32Bool)(int32_t, bool);
typedef void (*ZceFnStrBool)(const char*, bool);
typedef void (*ZceFnF32x4)(float, float, float, float);
typedef void (*ZceFnLoadCharacter)(int32_t scene_id, const char* configuration_json);
typedef const float* (*ZceFnGetFrames)(float step);
typedef SharedVector3 (*ZceFnGetVector3)(void);
typedef void (*ZceFnPlayCharacterSpeech)(const float* samples, int32_t sample_count, int32_t sample_rate,
                                         const float* positions, const float* rotations, int32_t frame_count,
                                         const float* blend_shapes, int32_t blend_shape_frame_count,
                                         const int32_t* emotions, const float* emotion_activation_times,
                                         int32_t emotions_count);
typedef void (*ZceFnFloats)(const float* values, int32_t count);
typedef void (*ZceFnAppendAnimation)(const float* positions, const float* rotations, int32_t frame_count);
typedef void (*ZceFnInterruptAndAppend)(const float* positions, const float* rotations, int32_t frame_count,
                                        const float* blend_shapes, int32_t blend_shape_frame_count);
typedef float (*ZceFnGetF32)(void);
typedef int32_t (*ZceFnGetI32)(void);
typedef const float* (*ZceFnGetFloats)(void);
typedef void (*ZceFnStartVideoRecording)(float duration, int32_t width, int32_t height, int32_t frame_rate);
typedef void (*ZceFnLoadDynamicBackground)(const char* url1, const char* url2, float a, float b);
typedef const char* const* (*ZceFnGetNames)(int32_t* count_out);

/* The app's side: notifications the engine sends, each with `context`. */
typedef struct ZceNativeCalls {
  void* context;
  void (*on_set_delegate)(void* context, int32_t id, ZceAnyFn fn);
  void (*on_start_scene_loaded)(void* context);
  void (*on_character_scene_loaded)(void* context, int32_t scene_id);
  void (*on_character_scene_unloaded)(void* context, int32_t scene_id);
  void (*on_character_scene_loading_failed)(void* context, int32_t scene_id, const char* message);
  bool (*need_play_audio)(void* context);
  void (*on_animation_event)(void* context, const char* name);
  void (*on_animation_is_complete)(void* context);
  void (*on_audio_is_complete)(void* context);
  void (*on_review_progress_updated)(void* context, float progress);
  void (*on_review_frame_number_updated)(void* context, int32_t frame);
  void (*on_outfit_changed)(void* context, const char* outfit_id, int32_t outfit_type);
  void (*on_outfit_loading_failed)(void* context, const char* outfit_id, int32_t outfit_type);
  void (*on_outfit_background_changed)(void* context, const char* background_id);
  void (*on_outfit_background_loading_failed)(void* context, const char* background_id);
  void (*on_video_frame_rendered)(void* context, const ZceTexture* texture, float dt);
  void (*on_fps_analytics_event)(void* context, const char* json);
  void (*on_user_voice_volume_updated)(void* context, float volume);
  void (*on_chat_message_added)(void* context, const char* role, const char* message);
  void (*on_ai_audio_received)(void* context, const float* samples, int32_t count, int32_t sample_rate,
                               const int32_t* emotions, const float* emotion_activation_times, int32_t emotions_count);
  void (*on_conversation_state_changed)(void* context, const char* state);
} ZceNativeCalls;

/* The instance entry: the binding steps and the display link. */
typedef struct ZceEntry {
  int32_t abi_version;
  /* The process's one instance (made by the first call). */
  ZceEngine* (*get_instance)(void);
  void (*set_data_bundle_id)(ZceEngine* engine, const char* bundle_id);
  void (*register_api_for_native_calls)(ZceEngine* engine, const ZceNativeCalls* calls);
  /* Runs the engine; 0 on success. */
  int32_t (*run_embedded)(ZceEngine* engine, int32_t argc, char** argv);
  void (*pause)(ZceEngine* engine, bool paused);
  /* Advances the engine by `dt` seconds (the display link). */
  void (*tick)(ZceEngine* engine, float dt);
  /* The root view drawn now at `width` x `height` pixels; null while not running. */
  const ZceTexture* (*root_view)(ZceEngine* engine, int32_t width, int32_t height);
  /* Engine settings by name (the asset folder, delays, hooks); 0 when known. */
  int32_t (*set_option)(ZceEngine* engine, const char* name, const char* value);
  /* The engine functions called so far, one name a line (a diagnostics hook). */
  const char* (*call_log)(ZceEngine* engine);
  /* Releases the instance taken by one get_instance; the last release frees
   * it, and the next get_instance makes a new one. */
  void (*destroy_instance)(ZceEngine* engine);
} ZceEntry;

typedef const ZceEntry* (*ZceEntryFn)(void);

#ifdef __cplusplus
}
#endif

#endif
