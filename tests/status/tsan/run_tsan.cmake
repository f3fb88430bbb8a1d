# Configures and builds the ThreadSanitizer driver, then runs it; any report fails.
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
execute_process(COMMAND ${BIN}/tsan_readers_together RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "status readers under ThreadSanitizer failed: ${rc}")
endif()
