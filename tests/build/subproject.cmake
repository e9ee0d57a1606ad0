# Configures a small outer project that includes this one and checks that the
# simulator and the test executables are part of the result.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/outer)
file(WRITE ${WORK}/outer/CMakeLists.txt
  "cmake_minimum_required(VERSION 3.25)\n"
  "project(Outer LANGUAGES CXX)\n"
  "enable_testing()\n"
  "add_subdirectory(\"${TORVIN_SOURCE}\" torvin)\n")
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${WORK}/outer -B ${WORK}/build -G ${GENERATOR}
  RESULT_VARIABLE configured OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "configuring as a subproject failed:\n${errors}")
endif()
execute_process(COMMAND ${CMAKE_CTEST_COMMAND} -N WORKING_DIRECTORY ${WORK}/build
  OUTPUT_VARIABLE tests)
foreach(expected tst_packet tst_session_ui tst_devsim_tcp)
  if(NOT tests MATCHES "${expected}")
    message(FATAL_ERROR "the subproject build lacks the test ${expected}:\n${tests}")
  endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK}/build --target help
  OUTPUT_VARIABLE targets)
foreach(expected devsim Torvin_LQ torvin-lq-cli)
  if(NOT targets MATCHES "${expected}")
    message(FATAL_ERROR "the subproject build lacks the target ${expected}")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
