# Prints the size of a DOS program and fails the build above the limit.
file(SIZE ${FILE} bytes)
math(EXPR kib "(${bytes} + 1023) / 1024")
message(STATUS "${FILE}: ${bytes} bytes (${kib} KiB; limit ${LIMIT})")
if(bytes GREATER LIMIT)
  message(FATAL_ERROR "${FILE} is ${bytes} bytes, over the limit of ${LIMIT}")
endif()
