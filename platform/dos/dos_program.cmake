# Real-mode DOS programs: the intro's own sources and platform/dos's hw
# layer, compiled by the system g++ for 16-bit real mode (386
# instructions), freestanding, and linked by intro.ld into a tiny-model MZ
# executable. Included by the top-level CMakeLists for the dos target, so
# that every folder can define such a program.
set(QVN_DOS_CODE_FLAGS
    -m16 -march=i386 -mtune=i386 -Os
    -ffreestanding -fno-exceptions -fno-rtti -fno-pic -fno-pie
    -fno-stack-protector -fcf-protection=none
    -fno-asynchronous-unwind-tables -fno-unwind-tables -fno-threadsafe-statics
    -fno-tree-loop-distribute-patterns
    -mpreferred-stack-boundary=2 -mregparm=3
    # Interrupt handlers reach much of the code: no x87 or SSE state anywhere.
    -mgeneral-regs-only
    -ffunction-sections -fdata-sections -flto)
set(QVN_DOS_DIR ${CMAKE_CURRENT_LIST_DIR})
set(QVN_DOS_STACK_BYTES 16384)
set(QVN_DOS_SIZE_LIMIT 16384)  # bytes; the packed data keeps INTRO.EXE near 11 KB

file(GLOB DOS_LAYER_SOURCES CONFIGURE_DEPENDS
     ${QVN_DOS_DIR}/*.cpp ${QVN_DOS_DIR}/*.S)
file(GLOB DOS_INTRO_SOURCES CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/intro/*.cpp
     ${PROJECT_SOURCE_DIR}/effects/*.cpp
     ${PROJECT_SOURCE_DIR}/text_effects/*.cpp
     ${PROJECT_SOURCE_DIR}/platform/*.cpp
     ${PROJECT_SOURCE_DIR}/platform/music/*.cpp
     ${PROJECT_SOURCE_DIR}/platform/packed/unpack.cpp)
# The headers of the libraries whose sources a DOS program compiles, and of
# this layer (far memory; the packed data's start-up unpacking).
add_library(hw_dos INTERFACE)
qvn_headers(hw_dos PUBLIC platform/dos/far_memory.h PRIVATE platform/packed/unpack_blocks.h)
set(DOS_HEADER_LIBRARIES formats hw platform_core music data_unpack effects text_effects intro_data intro_core hw_dos)
set(DOS_LINKER_SCRIPT ${QVN_DOS_DIR}/intro.ld)
set(DOS_SIZE_SCRIPT ${QVN_DOS_DIR}/report_size.cmake)

# qvn_dos_program(TARGET EXE_NAME ENTRY_SOURCE...): a real-mode MZ program
# of the intro's code and this layer, entered through DosMain in the given
# sources (the program's own, in its folder), written to
# ${CMAKE_BINARY_DIR}/dos/EXE_NAME. INTRO.EXE is one (intro/dos); test
# builds (tests/dos) and benchmarks (bench/dos) are others.
function(qvn_dos_program target exe_name)
  add_executable(${target} ${DOS_LAYER_SOURCES} ${DOS_INTRO_SOURCES} ${QVN_DOS_DATA_SOURCES} ${ARGN})
  add_dependencies(${target} ${QVN_DOS_DATA_TARGET})
  # The packed data's storage is written once at start-up under the names
  # the intro sees as constant arrays: kept out of link-time optimisation,
  # which would otherwise compare the two declarations (and could take the
  # zeroed storage for the arrays' contents).
  set_source_files_properties(${QVN_DOS_DATA_SOURCES} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
                              PROPERTIES COMPILE_OPTIONS -fno-lto)
  foreach(library IN LISTS DOS_HEADER_LIBRARIES)
    target_include_directories(${target} PRIVATE ${QVN_INCLUDE_ROOT}/${library}.internal)
  endforeach()
  target_compile_definitions(${target} PRIVATE NDEBUG)
  target_compile_options(${target} PRIVATE
      $<$<COMPILE_LANGUAGE:CXX>:${QVN_DOS_CODE_FLAGS} ${QVN_WARNINGS}>
      $<$<COMPILE_LANGUAGE:ASM>:-m16>)
  target_link_options(${target} PRIVATE
      ${QVN_DOS_CODE_FLAGS} -nostdlib -static -no-pie
      -Wl,-T,${DOS_LINKER_SCRIPT} -Wl,--gc-sections -Wl,--defsym=STACK_BYTES=${QVN_DOS_STACK_BYTES}
      -Wl,--build-id=none -Wl,-z,noexecstack -Wl,--no-warn-rwx-segments
      -Wl,-Map,${CMAKE_BINARY_DIR}/dos/${target}.map)
  set_target_properties(${target} PROPERTIES
      SUFFIX .elf
      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/dos
      LINK_DEPENDS ${DOS_LINKER_SCRIPT})
  set(exe ${CMAKE_BINARY_DIR}/dos/${exe_name})
  add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_OBJCOPY} -O binary $<TARGET_FILE:${target}> ${exe}
      COMMAND ${CMAKE_COMMAND} -DFILE=${exe} -DLIMIT=${QVN_DOS_SIZE_LIMIT} -P ${DOS_SIZE_SCRIPT}
      BYPRODUCTS ${exe}
      VERBATIM)
endfunction()

