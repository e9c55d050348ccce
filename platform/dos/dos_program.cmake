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
set(QVN_DOS_PROGRAM_DATA_BYTES 4096)  # BSS for the data in the program's segment
set(QVN_DOS_SIZE_LIMIT 16384)  # bytes; the packed data keeps INTRO.EXE near 11 KB

file(GLOB DOS_LAYER_SOURCES CONFIGURE_DEPENDS
     ${QVN_DOS_DIR}/*.cpp ${QVN_DOS_DIR}/*.S)
file(GLOB DOS_INTRO_SOURCES CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/intro/*.cpp
     ${PROJECT_SOURCE_DIR}/effects/*.cpp
     ${PROJECT_SOURCE_DIR}/text_effects/*.cpp
     ${PROJECT_SOURCE_DIR}/platform/*.cpp
     ${PROJECT_SOURCE_DIR}/platform/music/*.cpp)
# The headers of the libraries whose sources a DOS program compiles, and of
# this layer (far memory).
add_library(hw_dos INTERFACE)
qvn_headers(hw_dos PUBLIC platform/dos/far_memory.h)
set(DOS_HEADER_LIBRARIES formats hw platform_core music data_unpack effects text_effects intro_release intro_core hw_dos)
set(DOS_LINKER_SCRIPT ${QVN_DOS_DIR}/intro.ld)
set(DOS_SIZE_SCRIPT ${QVN_DOS_DIR}/report_size.cmake)

# qvn_dos_program(TARGET EXE_NAME ENTRY_SOURCE...): a real-mode DOS program
# of the intro's code and this layer, entered through DosMain in the given
# sources (the program's own, in its folder). Its code image goes to
# ${CMAKE_BINARY_DIR}/dos/ under qvn_code_image_name's name, and its EXE, the
# kit's writer's from that image and the built-in release, to
# ${CMAKE_BINARY_DIR}/dos/EXE_NAME. INTRO.EXE is one (intro/dos); test builds
# (tests/dos) and benchmarks (bench/dos) are others.
# The program's ELF is the target TARGET_elf; TARGET makes the EXE.
function(qvn_dos_program target exe_name)
  set(elf ${target}_elf)
  add_executable(${elf} ${DOS_LAYER_SOURCES} ${DOS_INTRO_SOURCES} ${ARGN})
  foreach(library IN LISTS DOS_HEADER_LIBRARIES)
    target_include_directories(${elf} PRIVATE ${QVN_INCLUDE_ROOT}/${library}.internal)
  endforeach()
  target_compile_definitions(${elf} PRIVATE NDEBUG)
  target_compile_options(${elf} PRIVATE
      $<$<COMPILE_LANGUAGE:CXX>:${QVN_DOS_CODE_FLAGS} ${QVN_WARNINGS}>
      $<$<COMPILE_LANGUAGE:ASM>:-m16>)
  target_link_options(${elf} PRIVATE
      ${QVN_DOS_CODE_FLAGS} -nostdlib -static -no-pie
      -Wl,-T,${DOS_LINKER_SCRIPT} -Wl,--gc-sections -Wl,--defsym=STACK_BYTES=${QVN_DOS_STACK_BYTES}
      -Wl,--defsym=PROGRAM_DATA_BYTES=${QVN_DOS_PROGRAM_DATA_BYTES}
      -Wl,--build-id=none -Wl,-z,noexecstack -Wl,--no-warn-rwx-segments
      -Wl,-Map,${CMAKE_BINARY_DIR}/dos/${target}.map)
  set_target_properties(${elf} PROPERTIES
      OUTPUT_NAME ${target}
      SUFFIX .elf
      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/dos
      LINK_DEPENDS ${DOS_LINKER_SCRIPT})
  set(exe ${CMAKE_BINARY_DIR}/dos/${exe_name})
  qvn_code_image_name(${exe_name} code_name)
  set(code ${CMAKE_BINARY_DIR}/dos/${code_name})
  add_custom_command(TARGET ${elf} POST_BUILD
      COMMAND ${CMAKE_OBJCOPY} -O binary $<TARGET_FILE:${elf}> ${code}
      BYPRODUCTS ${code}
      VERBATIM)
  add_custom_command(
      OUTPUT ${exe}
      COMMAND release_build exe ${code} ${QVN_RELEASE_DATA} ${QVN_MUSIC_MODULE} ${exe}
      COMMAND ${CMAKE_COMMAND} -DFILE=${exe} -DLIMIT=${QVN_DOS_SIZE_LIMIT} -P ${DOS_SIZE_SCRIPT}
      DEPENDS ${elf} ${code} release_build ${QVN_RELEASE_DATA} ${QVN_MUSIC_MODULE} ${DOS_SIZE_SCRIPT}
      COMMENT "${exe_name} from its code image and the built-in release"
      VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${exe})
  add_dependencies(${target} intro_release_files)
endfunction()
