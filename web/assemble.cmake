# Assembles the web page (see page.cmake); copies only files that changed.
#   cmake -DSOURCE_DIR=web -DEMULATORS_DIR=web/node_modules/emulators
#         -DINTRO_EXE=... -DGENERATED_DIR=... -DEXIT_CODE_BATCH=... -DOUTPUT_DIR=...
#         -DCREDIT_LINE=... -DRELEASE_NAME=... [-DKIT_WASM_JS=introkit.js] -P assemble.cmake
# Without the emulator's npm package it warns and assembles nothing, so that
# the rest of the build goes on; the browser tests then fail and say why.
cmake_minimum_required(VERSION 3.25)

if(NOT EXISTS ${EMULATORS_DIR}/package.json)
  message(WARNING "web page not assembled: ${EMULATORS_DIR} is missing; tools/setup.sh installs it (npm ci in web/)")
  return()
endif()

function(copy_into directory)
  file(MAKE_DIRECTORY ${directory})
  foreach(source ${ARGN})
    get_filename_component(name ${source} NAME)
    file(COPY_FILE ${source} ${directory}/${name} ONLY_IF_DIFFERENT)
  endforeach()
endfunction()

# The page with the release's name, the credit line and the emulator's
# version written in (as HTML text, fit for an attribute's value too);
# written only when it changes.
function(html_text variable text)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  string(REPLACE "\"" "&quot;" text "${text}")
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()
file(READ ${EMULATORS_DIR}/package.json emulators_package)
string(JSON emulators_version GET "${emulators_package}" version)
html_text(RELEASE_NAME "${RELEASE_NAME}")
html_text(CREDIT_LINE "${CREDIT_LINE}")
html_text(EMULATORS_VERSION "${emulators_version}")
# What both pages carry, written once in a file of its own each: the
# player's scripts in the order they load (those run in the emulator's
# worker before the emulator's own, the emulator, web/intro.js), the
# player's markup, which web/intro.js runs (its picture with the start card,
# its status and controls), the emulator's licence note and the words shown
# when a page is opened from disk.
function(fragment variable file)
  file(READ ${SOURCE_DIR}/${file} text)
  string(CONFIGURE "${text}" text @ONLY)
  string(REGEX REPLACE "\n$" "" text "${text}")
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()
fragment(PLAYER_SCRIPTS player_scripts.html)
fragment(PLAYER_STAGE player_stage.html)
fragment(PLAYER_CONTROLS player_controls.html)
fragment(EMULATOR_LICENCE emulator_licence.html)
# A page from web/ with the fragments written in; PAGE_FILE is its own name.
function(configure_page PAGE_FILE)
  fragment(SERVED_ONLY served_only.html)
  configure_file(${SOURCE_DIR}/${PAGE_FILE} ${GENERATED_DIR}/${PAGE_FILE} @ONLY)
endfunction()
configure_page(index.html)

copy_into(${OUTPUT_DIR}
    ${GENERATED_DIR}/index.html ${SOURCE_DIR}/intro.js ${SOURCE_DIR}/intro.css ${SOURCE_DIR}/emulator_worker.js
    ${SOURCE_DIR}/emulator_sleep.js ${SOURCE_DIR}/emulator_picture.js
    ${INTRO_EXE} ${GENERATED_DIR}/dosbox.conf ${EXIT_CODE_BATCH})
# The kit in WebAssembly and its wrapper, where the build made it, and the
# make page over them (and none of them left from a build that did).
include(${SOURCE_DIR}/make_page_files.cmake)
if(KIT_WASM_JS)
  configure_page(make.html)
  copy_into(${OUTPUT_DIR} ${KIT_WASM_JS} ${SOURCE_DIR}/kit.js
      ${GENERATED_DIR}/make.html ${SOURCE_DIR}/make.js ${SOURCE_DIR}/make.css)
else()
  list(TRANSFORM QVN_MAKE_PAGE_FILES PREPEND ${OUTPUT_DIR}/ OUTPUT_VARIABLE make_page_files)
  file(REMOVE ${make_page_files})
endif()
# The emulator: its script, the DOSBox build compiled to WebAssembly and its
# loader, and the package's licence beside them.
copy_into(${OUTPUT_DIR}/emulators
    ${EMULATORS_DIR}/dist/emulators.js ${EMULATORS_DIR}/dist/wdosbox.js
    ${EMULATORS_DIR}/dist/wdosbox.wasm ${EMULATORS_DIR}/LICENSE)
