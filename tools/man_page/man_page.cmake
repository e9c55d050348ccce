# Manual pages made at build time from the programs' --help and --version.
#   qvn_man_page(TARGET)  builds ${CMAKE_BINARY_DIR}/man/TARGET.1 whenever
#                         TARGET is built, and installs it into man1.
# Run as a script it does one page:
#   cmake -DPROGRAM=FILE -DNAME=NAME -DCONVERTER=man_page -DOUTPUT=FILE.1 -P man_page.cmake

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  foreach(option IN ITEMS help version)
    execute_process(COMMAND ${PROGRAM} --${option} OUTPUT_FILE ${OUTPUT}.${option} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${PROGRAM} --${option} failed: ${status}")
    endif()
  endforeach()
  execute_process(COMMAND ${CONVERTER} ${NAME} 1 ${OUTPUT}.help ${OUTPUT}.version ${OUTPUT}
                  RESULT_VARIABLE status)
  file(REMOVE ${OUTPUT}.help ${OUTPUT}.version)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "man_page ${NAME} failed")
  endif()
  return()
endif()

function(qvn_man_page target)
  set(page ${CMAKE_BINARY_DIR}/man/${target}.1)
  add_custom_command(
    OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${target}> -DNAME=${target}
            -DCONVERTER=$<TARGET_FILE:man_page> -DOUTPUT=${page} -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
    DEPENDS ${target} man_page ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
    COMMENT "Manual page ${target}.1 from ${target} --help"
    VERBATIM)
  add_custom_target(${target}_man_page ALL DEPENDS ${page})
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
