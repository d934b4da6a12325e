# QM_SANITIZE builds every target (libraries, programs, tests, benches) with the compiler's
# run-time checkers: "address,undefined" or "thread" (the two cannot share one build). Empty,
# the default, builds without them. Each kind wants its own build folder: scripts/test.sh
# --sanitize uses build-asan and build-tsan.
set(QM_SANITIZE "" CACHE STRING
  "Sanitizers for every target: address,undefined or thread (empty for none)")

if(QM_SANITIZE)
  string(REPLACE "," ";" _qmSanitizers "${QM_SANITIZE}")
  foreach(_kind IN LISTS _qmSanitizers)
    if(NOT _kind MATCHES "^(address|undefined|thread)$")
      message(FATAL_ERROR "QM_SANITIZE: unknown sanitizer '${_kind}' (address, undefined, thread)")
    endif()
  endforeach()
  if("thread" IN_LIST _qmSanitizers AND "address" IN_LIST _qmSanitizers)
    message(FATAL_ERROR "QM_SANITIZE: thread and address need separate builds")
  endif()
  # -O1 keeps the runs quick while the stacks stay readable; it comes after the build type's
  # own level on the command line, so it wins.
  add_compile_options(-fsanitize=${QM_SANITIZE} -fno-omit-frame-pointer -O1 -g)
  add_link_options(-fsanitize=${QM_SANITIZE})
  message(STATUS "Sanitizers: ${QM_SANITIZE}")
endif()
