# The web page, assembled into ${CMAKE_BINARY_DIR}/web/ by the target web_page:
#   index.html                       from web/, with the release's name,
#                                    the credit line, the emulator's version
#                                    and what both pages carry
#                                    (player_scripts.html, player_stage.html,
#                                    player_controls.html,
#                                    emulator_licence.html, served_only.html)
#                                    filled in
#   intro.js intro.css emulator_worker.js emulator_sleep.js
#   emulator_picture.js              from web/
#   INTRO.EXE                        the DOS build's program
#   dosbox.conf                      filled in from tools/dosbox/intro.conf.in
#   EXITCODE.BAT                     prints INTRO.EXE's exit code for the page
#                                    (tools/dosbox/dosbox.cmake, as for the tests)
#   emulators/                       the emulator's files and licence, from npm
#   introkit.js kit.js               the kit in WebAssembly (tools/kit/wasm) and
#                                    its wrapper from web/, where emscripten is
#                                    installed; and with them
#   make.html make.js make.css       the make page, from web/ (the emulator's
#                                    version and the same parts filled in)
# The emulator comes from web/node_modules (npm ci in web/, run by
# tools/setup.sh).
set(QVN_WEB_SOURCE_DIR ${PROJECT_SOURCE_DIR}/web)
set(QVN_WEB_DIR ${CMAKE_BINARY_DIR}/web CACHE INTERNAL "The assembled web page")
set(QVN_WEB_EMULATORS ${QVN_WEB_SOURCE_DIR}/node_modules/emulators)
set(web_generated ${CMAKE_CURRENT_BINARY_DIR}/page)

# The credit line the page shows is the one the built-in intro types (the
# kit puts a release's own in the page it writes).
file(STRINGS ${PROJECT_SOURCE_DIR}/assets/credit_line.txt QVN_WEB_CREDIT_LINE LIMIT_COUNT 1 ENCODING UTF-8)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/assets/credit_line.txt)

# dosbox.conf from the one template. The emulator starts in the folder that
# holds the files the page hands over; DOS then runs INTRO.EXE and
# EXITCODE.BAT, whose line the page reads from the DOS output (CON), and ends
# the emulation. 3000 cycles (a 386SX at 20 MHz) are what the bars need
# without a dropped frame (bench/dos/bars_timing.sh); the emulator's
# processor time in the browser grows with them (bench/web_cpu.mjs).
qvn_dosbox_conf(OUTPUT ${web_generated}/dosbox.conf
    CYCLES "fixed 3000"
    CAPTURES_DIR capture
    MOUNT_DIR .
    AUTOEXEC "@echo off\nINTRO.EXE\ncall EXITCODE.BAT CON\nexit")

# Every build runs the assembling script: it copies only what changed, and
# it notices web/node_modules being installed or updated after configuration.
add_custom_target(web_page ALL
    COMMAND ${CMAKE_COMMAND}
        -DSOURCE_DIR=${QVN_WEB_SOURCE_DIR}
        -DEMULATORS_DIR=${QVN_WEB_EMULATORS}
        -DINTRO_EXE=${QVN_INTRO_EXE}
        -DGENERATED_DIR=${web_generated}
        -DEXIT_CODE_BATCH=${QVN_DOSBOX_EXIT_CODE_BATCH}
        -DCREDIT_LINE=${QVN_WEB_CREDIT_LINE}
        -DRELEASE_NAME=${QVN_RELEASE_NAME}
        -DOUTPUT_DIR=${QVN_WEB_DIR}
        -DKIT_WASM_JS=$<$<TARGET_EXISTS:kit_wasm>:${QVN_KIT_WASM_JS}>
        -P ${QVN_WEB_SOURCE_DIR}/assemble.cmake
    COMMENT "Web page in ${QVN_WEB_DIR}"
    VERBATIM)
add_dependencies(web_page intro_dos)
if(TARGET kit_wasm)
  add_dependencies(web_page kit_wasm)
endif()
