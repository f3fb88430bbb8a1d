# Configures and builds a ThreadSanitizer driver in a build of its own, then runs it;
# any report fails. cmake -DSRC=<driver source> -DBIN=<its build> -DPELK=<tree>
# -DPROGRAM=<driver program> -P run_tsan.cmake
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SRC} -B ${BIN} -G Ninja -DPELK_SOURCE_DIR=${PELK}
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(rc)
  message(FATAL_ERROR "configure failed: ${rc}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BIN} -j4 RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "build failed: ${rc}")
endif()
# Qt itself is not instrumented: only races in code built here count.
set(ENV{TSAN_OPTIONS} "halt_on_error=1 exitcode=66 ignore_noninstrumented_modules=1")
set(ENV{QT_QPA_PLATFORM} "offscreen")
execute_process(COMMAND ${BIN}/${PROGRAM} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} under ThreadSanitizer failed: ${rc}")
endif()
