# cmake -DFUZZER=... -DCORPUS=... -DWORK=... -DRUNS=N -P run_fuzzer.cmake
# Runs a libFuzzer harness for RUNS inputs over a copy of CORPUS in WORK;
# fails when the harness finds a fault (its input is left in WORK).
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/artifacts)
file(COPY ${CORPUS}/ DESTINATION ${WORK}/corpus)
execute_process(
  COMMAND ${FUZZER} -runs=${RUNS} -seed=1 -print_final_stats=1
          -artifact_prefix=${WORK}/artifacts/ ${WORK}/corpus
  WORKING_DIRECTORY ${WORK}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${FUZZER} found a fault (exit ${result}); its input is in ${WORK}/artifacts")
endif()
