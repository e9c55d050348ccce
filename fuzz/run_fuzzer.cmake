# cmake -DFUZZER=... -DCORPUS=... -DWORK=... -DRUNS=N -DMAX_LEN=M -P run_fuzzer.cmake
# Runs a libFuzzer harness for RUNS inputs of up to MAX_LEN bytes over a
# copy of CORPUS in WORK; fails when the harness finds a fault (the input
# is left in WORK/artifacts).
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/artifacts)
file(COPY ${CORPUS}/ DESTINATION ${WORK}/corpus)
execute_process(
  COMMAND ${FUZZER} -runs=${RUNS} -max_len=${MAX_LEN} -seed=1 -print_final_stats=1
          -artifact_prefix=${WORK}/artifacts/ ${WORK}/corpus
  WORKING_DIRECTORY ${WORK}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${FUZZER} found a fault (exit ${result}); its input is in ${WORK}/artifacts")
endif()
