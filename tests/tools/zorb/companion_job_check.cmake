# Runs `zorb --companion mirel` with two turns against its own development
# backend and checks what it reports: the moves on the clock, the new place's
# pictures and music, the relationship call and its effects, and each reply
# once, and the companion screen drawn. Called with -DZORB=<program> -DHOME=<folder>.
file(REMOVE_RECURSE "${HOME}")
file(MAKE_DIRECTORY "${HOME}")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env ZORB_HOME=${HOME} TZ=UTC
          ${ZORB} --companion mirel --say "Spin for me twice and take me to the beach" --say "I love you"
          --png ${HOME}/companion.png
  RESULT_VARIABLE status ERROR_VARIABLE err OUTPUT_VARIABLE out TIMEOUT 240)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "zorb --companion ended with ${status}:\n${err}")
endif()
set(failures "")
function(expect_count pattern count)
  string(REGEX MATCHALL "${pattern}" found "${err}")
  list(LENGTH found n)
  if(NOT n EQUAL ${count})
    set(failures "${failures}\n  ${count} × '${pattern}', found ${n}" PARENT_SCOPE)
  endif()
endfunction()
expect_count("companion: scene: animation 1\n" 2)
expect_count("companion: scene: buff state 3\n" 1)
# The stored outfit's own background at the start, then the beach.
expect_count("companion: scene: pictures [^\n]*/companion-backgrounds/[0-9a-f]+_0\\.png and [^\n]*_1\\.png \\(1\\.0+, 1\\.0+\\)\n" 2)
expect_count("companion: ambient music: [^\n]*/companion-music/[^\n]* \\([1-9][0-9]* bytes\\)\n" 1)
expect_count("companion: tool call: {\"romance_meter_change\":\"\\+15\"}\n" 1)
expect_count("companion: scene: effects 4, 6\n" 1)
expect_count("companion: reply: Hello! You said: Spin for me twice and take me to the beach\n" 1)
expect_count("companion: reply: Hello! You said: I love you\n" 1)
expect_count("companion: call stopped\n" 1)
if(NOT EXISTS "${HOME}/companion.png" OR NOT out MATCHES "${HOME}/companion.png\n")
  set(failures "${failures}\n  the companion screen was not drawn and named")
endif()
if(failures)
  message(FATAL_ERROR "zorb --companion did not report as expected:${failures}\n--- its report:\n${err}")
endif()
