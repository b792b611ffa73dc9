# Runs `zorb companion` against its own development backend and checks
# what it reports. Called with -DZORB=<program> -DHOME=<folder> -DCASE=<id>:
# - mirel: the opening line once the scene loaded and the call connected; a
#   turn asking to spin twice and go to the beach (two spins on the clock,
#   the status in the next session update, the beach's pictures and music);
#   the relationship call stored and shown on the meter; the silence's
#   follow-up; nothing asked of the scene after the stop; each reply once;
#   the companion screen drawn;
# - domric: a dance and the relationship call with its petals;
# - tolbek (Pelko): the background hidden and the heartbeat.
file(REMOVE_RECURSE "${HOME}")
file(MAKE_DIRECTORY "${HOME}")
if(CASE STREQUAL "mirel")
  set(arguments companion mirel --say "Spin for me twice and take me to the beach" --say "I love you" --silence
                --png ${HOME}/companion.png)
elseif(CASE STREQUAL "domric")
  set(arguments companion domric --say "Please dance for me" --say "I love you")
elseif(CASE STREQUAL "tolbek")
  set(arguments companion tolbek --say "Please hide background" --say "Let me feel your heartbeat")
else()
  message(FATAL_ERROR "no companion case ${CASE}")
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env ZORB_HOME=${HOME} TZ=UTC ${ZORB} ${arguments}
  RESULT_VARIABLE status ERROR_VARIABLE err OUTPUT_VARIABLE out TIMEOUT 240)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "zorb companion ended with ${status}:\n${err}")
endif()
set(failures "")
function(expect_count pattern count)
  string(REGEX MATCHALL "${pattern}" found "${err}")
  list(LENGTH found n)
  if(NOT n EQUAL ${count})
    set(failures "${failures}\n  ${count} × '${pattern}', found ${n}" PARENT_SCOPE)
  endif()
endfunction()
# In this order, with anything between.
function(expect_in_order)
  set(rest "${err}")
  foreach(pattern IN LISTS ARGN)
    string(REGEX MATCH "${pattern}" found "${rest}")
    if(found STREQUAL "")
      set(failures "${failures}\n  '${pattern}' does not follow what came before" PARENT_SCOPE)
      return()
    endif()
    string(FIND "${rest}" "${found}" at)
    string(LENGTH "${found}" length)
    math(EXPR after "${at} + ${length}")
    string(SUBSTRING "${rest}" ${after} -1 rest)
  endforeach()
endfunction()

# Every call: the opening line once the scene loaded and the call
# connected, before the first turn; the bundled music found; nothing of the
# scene after the stop. The call screen loads the character while the voice
# session connects, so the scene and "call started" come in either order:
# the opening line waits for both.
foreach(ready "companion: scene: [0-9]+\n" "companion: call started\n")
  expect_in_order("${ready}" "companion: said for the companion: [^\n]+\n" "companion: reply: Hello! You said: [^\n]+\n"
                  "companion: you: ")
endforeach()
expect_count("Could not find music.mp3 in bundle" 0)
string(FIND "${err}" "companion: call stopped\n" stopped)
if(stopped LESS 0)
  set(failures "${failures}\n  the call did not stop")
else()
  string(SUBSTRING "${err}" ${stopped} -1 afterStop)
  if(afterStop MATCHES "companion: (scene|haptic|music|ambient music|said for the companion): ")
    set(failures "${failures}\n  the scene was asked for more after the stop")
  endif()
endif()

if(CASE STREQUAL "mirel")
  expect_count("companion: music: mirel_morning\\.mp3\n" 1)
  expect_count("companion: scene: animation 1\n" 2)
  expect_count("companion: scene: buff state 3\n" 1)
  # The stored outfit's own background at the start, then the beach.
  expect_count("companion: scene: pictures [^\n]*/companion-backgrounds/[0-9a-f]+_0\\.png and [^\n]*_1\\.png \\(1\\.0+, 1\\.0+\\)\n" 2)
  expect_count("companion: ambient music: [^\n]*/companion-music/[^\n]* \\([1-9][0-9]* bytes\\)\n" 1)
  # The two games answer in either order.
  expect_in_order("companion: you: Spin for me twice" "companion: instructions now: [^\n]*you are currently spinning\\.\n")
  expect_in_order("companion: you: Spin for me twice" "companion: instructions now: [^\n]*a sunny beach with soft waves")
  expect_count("companion: tool call: {\"romance_meter_change\":\"\\+15\"}\n" 1)
  expect_count("companion: scene: effects 4, 6\n" 1)
  expect_count("companion: reply: Hello! You said: Spin for me twice and take me to the beach\n" 1)
  expect_count("companion: reply: Hello! You said: I love you\n" 1)
  expect_in_order("companion: silence\n" "companion: said for the companion: [^\n]+\n" "companion: reply: Hello! You said: ")
  expect_count("companion: relationship experience: 35\n" 1)
  if(NOT EXISTS "${HOME}/companion.png" OR NOT out MATCHES "${HOME}/companion.png\n")
    set(failures "${failures}\n  the companion screen was not drawn and named")
  endif()
elseif(CASE STREQUAL "domric")
  expect_count("companion: music: domric_lounge\\.mp3\n" 1)
  expect_in_order("companion: you: Please dance" "companion: scene: effects 6\n"
                  "companion: instructions now: [^\n]*you are currently dancing\\.\n")
  expect_in_order("companion: you: I love you" "companion: tool call: {\"romance_meter_change\":\"\\+15\"}\n"
                  "companion: scene: effects 2\n")
  expect_count("companion: relationship experience: 35\n" 1)
elseif(CASE STREQUAL "tolbek")
  expect_in_order("companion: you: Please hide background" "companion: scene: background 0\n"
                  "companion: you: Let me feel your heartbeat" "companion: haptic: 6 taps\n")
  expect_count("companion: relationship experience" 0)
endif()
expect_count("companion: call stopped\n" 1)
if(failures)
  message(FATAL_ERROR "zorb companion ${CASE} did not report as expected:${failures}\n--- its report:\n${err}")
endif()
