# The package consumer check, run by CTest with cmake -P: installs the
# framework from the build tree into a fresh prefix, configures and builds
# the consumer project in this folder against it, and runs the program.
#   -DVELMORA_BUILD_DIR=  the framework's build tree
#   -DCONSUMER_SOURCE=    this folder
#   -DWORK_DIR=           a scratch folder, emptied first
#   -DCXX_COMPILER= -DBUILD_TYPE=  as the framework was built
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output
                  ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "failed (${result}): ${ARGN}\n${output}")
  endif()
  set(output "${output}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
run(${CMAKE_COMMAND} --install ${VELMORA_BUILD_DIR} --prefix ${prefix})
foreach(installed include/velmora/gui/Desktop.h lib/cmake/Velmora/VelmoraConfig.cmake)
  if(NOT EXISTS ${prefix}/${installed})
    message(FATAL_ERROR "the install has no ${installed}")
  endif()
endforeach()
run(${CMAKE_COMMAND} -S ${CONSUMER_SOURCE} -B ${WORK_DIR}/build
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
    -DCMAKE_BUILD_TYPE=${BUILD_TYPE})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
run(${WORK_DIR}/build/velmora_consumer)
if(NOT output MATCHES "consumer: ok")
  message(FATAL_ERROR "the consumer did not say ok:\n${output}")
endif()
message(STATUS "${output}")
