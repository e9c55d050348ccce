# The web page, assembled into ${CMAKE_BINARY_DIR}/web/ by the target web_page:
#   index.html intro.js intro.css    from web/
#   INTRO.EXE                        the DOS build's program
#   dosbox.conf                      filled in from tools/dosbox/intro.conf.in
#   EXITCODE.BAT                     prints INTRO.EXE's exit code for the page
#   emulators/                       the emulator's files and licence, from npm
# The emulator comes from web/node_modules (npm ci in web/, run by
# tools/setup.sh).
set(QVN_WEB_SOURCE_DIR ${PROJECT_SOURCE_DIR}/web)
set(QVN_WEB_DIR ${CMAKE_BINARY_DIR}/web CACHE INTERNAL "The assembled web page")
set(QVN_WEB_EMULATORS ${QVN_WEB_SOURCE_DIR}/node_modules/emulators)
set(web_generated ${CMAKE_CURRENT_BINARY_DIR}/page)

# dosbox.conf from the one template. The emulator starts in the folder that
# holds the files the page hands over; DOS then runs INTRO.EXE and
# EXITCODE.BAT, whose line the page reads from the DOS output, and ends the
# emulation.
set(dosbox_template ${PROJECT_SOURCE_DIR}/tools/dosbox/intro.conf.in)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${dosbox_template})
file(READ ${dosbox_template} dosbox_conf)
# The template's own header comment (its placeholder list) stays out.
string(REGEX REPLACE "^(#[^\n]*\n)+\n*" "" dosbox_conf "${dosbox_conf}")
# cycles: a 386 of about 33 MHz. The bars keep every frame from 7000 up.
set(dosbox_values
    MACHINE vgaonly
    CYCLES "fixed 20000"
    CAPTURES_DIR capture
    MOUNT_DIR .
    AUTOEXEC "@echo off\nINTRO.EXE\ncall EXITCODE.BAT\nexit")
while(dosbox_values)
  list(POP_FRONT dosbox_values placeholder value)
  string(REPLACE "@${placeholder}@" "${value}" dosbox_conf "${dosbox_conf}")
endwhile()
if(dosbox_conf MATCHES "@[A-Z_]+@")
  message(FATAL_ERROR "${dosbox_template}: a placeholder the web page does not fill in: ${CMAKE_MATCH_0}")
endif()
file(CONFIGURE OUTPUT ${web_generated}/dosbox.conf CONTENT "${dosbox_conf}" @ONLY)

# EXITCODE.BAT: one line for each exit code, as "IF ERRORLEVEL n" means
# "exit code >= n". A batch file and not the autoexec, which DOSBox holds to
# 4 KiB.
set(exit_lines "if errorlevel 255 echo exit code 255\n")
foreach(code RANGE 254 0 -1)
  math(EXPR next "${code} + 1")
  string(APPEND exit_lines "if errorlevel ${code} if not errorlevel ${next} echo exit code ${code}\n")
endforeach()
file(CONFIGURE OUTPUT ${web_generated}/EXITCODE.BAT CONTENT "${exit_lines}" @ONLY NEWLINE_STYLE DOS)

# Every build runs the assembling script: it copies only what changed, and
# it notices web/node_modules being installed or updated after configuration.
add_custom_target(web_page ALL
    COMMAND ${CMAKE_COMMAND}
        -DSOURCE_DIR=${QVN_WEB_SOURCE_DIR}
        -DEMULATORS_DIR=${QVN_WEB_EMULATORS}
        -DINTRO_EXE=${QVN_INTRO_EXE}
        -DGENERATED_DIR=${web_generated}
        -DOUTPUT_DIR=${QVN_WEB_DIR}
        -P ${QVN_WEB_SOURCE_DIR}/assemble.cmake
    COMMENT "Web page in ${QVN_WEB_DIR}"
    VERBATIM)
add_dependencies(web_page intro_dos)
