# Prints the size of INTRO.EXE and fails the build above the limit.
file(SIZE ${FILE} bytes)
math(EXPR kib "(${bytes} + 1023) / 1024")
message(STATUS "INTRO.EXE: ${bytes} bytes (${kib} KiB; limit ${LIMIT})")
if(bytes GREATER LIMIT)
  message(FATAL_ERROR "INTRO.EXE is ${bytes} bytes, over the limit of ${LIMIT}")
endif()
