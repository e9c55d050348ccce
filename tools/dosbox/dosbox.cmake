# The files of a DOSBox 0.74 run of INTRO.EXE, for the DOSBox scripts, the
# DOSBox tests and the web page alike.
#
# A configuration, from intro.conf.in beside this file:
#   cmake -DOUTPUT=FILE -DMOUNT_DIR=DIR -DCAPTURES_DIR=DIR -DAUTOEXEC=LINES
#         [-DCYCLES=VALUE] [-DMACHINE=VALUE] [-DCPUTYPE=VALUE]
#         -P tools/dosbox/dosbox.cmake
# or, in the build, qvn_dosbox_conf() with the same names as keywords.
# AUTOEXEC may hold several lines. CYCLES ("fixed 3000", "max"), MACHINE
# ("svga_s3") and CPUTYPE ("286") replace the template's cycles, machine and
# cputype for runs that need another speed or another PC.
#
# Included in the build, this file also writes EXITCODE.BAT into
# ${QVN_DOSBOX_EXIT_CODE_BATCH}: "call EXITCODE.BAT TARGET" writes the line
# "exit code N" for the exit code N of the program run before it to TARGET,
# a file or a device (CON: the screen).

set(QVN_DOSBOX_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/intro.conf.in)
set(QVN_DOSBOX_CONF_SCRIPT ${CMAKE_CURRENT_LIST_FILE})  # for -P at run time

function(qvn_dosbox_conf)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "OUTPUT;MOUNT_DIR;CAPTURES_DIR;AUTOEXEC;CYCLES;MACHINE;CPUTYPE" "")
  foreach(name OUTPUT MOUNT_DIR CAPTURES_DIR AUTOEXEC)
    if(NOT DEFINED arg_${name})
      message(FATAL_ERROR "qvn_dosbox_conf: no ${name}")
    endif()
  endforeach()
  file(READ ${QVN_DOSBOX_TEMPLATE} conf)
  # The template's own header comment (its placeholder list) stays out.
  string(REGEX REPLACE "^(#[^\n]*\n)+\n*" "" conf "${conf}")
  set(placeholders MOUNT_DIR CAPTURES_DIR AUTOEXEC)
  set(rest "${conf}")
  foreach(name IN LISTS placeholders)
    string(REPLACE "@${name}@" "" rest "${rest}")
  endforeach()
  if(rest MATCHES "@[A-Z_]+@")
    message(FATAL_ERROR "${QVN_DOSBOX_TEMPLATE}: a placeholder that is not filled in: ${CMAKE_MATCH_0}")
  endif()
  foreach(name CYCLES MACHINE CPUTYPE)
    if(arg_${name})
      string(TOLOWER ${name} key)
      if(NOT conf MATCHES "\n${key}=")
        message(FATAL_ERROR "${QVN_DOSBOX_TEMPLATE}: no ${key} to replace")
      endif()
      string(REGEX REPLACE "\n${key}=[^\n]*" "\n${key}=${arg_${name}}" conf "${conf}")
    endif()
  endforeach()
  foreach(name IN LISTS placeholders)
    string(REPLACE "@${name}@" "${arg_${name}}" conf "${conf}")
  endforeach()
  # Written only when it changes, so that what depends on it is not redone.
  if(EXISTS ${arg_OUTPUT})
    file(READ ${arg_OUTPUT} old)
    if(old STREQUAL conf)
      return()
    endif()
  endif()
  file(WRITE ${arg_OUTPUT} "${conf}")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  qvn_dosbox_conf(OUTPUT "${OUTPUT}" MOUNT_DIR "${MOUNT_DIR}" CAPTURES_DIR "${CAPTURES_DIR}"
                  AUTOEXEC "${AUTOEXEC}" CYCLES "${CYCLES}" MACHINE "${MACHINE}" CPUTYPE "${CPUTYPE}")
  return()
endif()

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QVN_DOSBOX_TEMPLATE})

# EXITCODE.BAT: "IF ERRORLEVEL n" means "exit code >= n", so the lines in
# rising order leave the exit code in a variable, written out by one echo.
# DOSBox opens a redirection's file even on an IF whose test is false: only
# that echo is redirected. A batch file of its own and not lines of the
# autoexec, which DOSBox holds to 4 KiB.
set(QVN_DOSBOX_EXIT_CODE_BATCH ${CMAKE_BINARY_DIR}/dosbox/EXITCODE.BAT)
set(batch "@echo off\nset EXITCODE=0\n")
foreach(code RANGE 1 255)
  string(APPEND batch "if errorlevel ${code} set EXITCODE=${code}\n")
endforeach()
string(APPEND batch "echo exit code %EXITCODE%>%1\nset EXITCODE=\n")
file(CONFIGURE OUTPUT ${QVN_DOSBOX_EXIT_CODE_BATCH} CONTENT "${batch}" @ONLY NEWLINE_STYLE DOS)
unset(batch)
