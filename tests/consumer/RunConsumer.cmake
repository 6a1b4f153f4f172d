# The package consumer check, run by CTest with cmake -P: installs the
# framework from the build tree into a fresh prefix and uses it as another
# project would: the consumer project in this folder, configured, built and
# run; two of the installed examples built by CMake from their installed
# sources, and two built by the compiler with the flags pkg-config gives;
# every example run headless, its lines checked. The installed tools and
# data files are looked at too.
# Then builds the README's first program, taken from the README itself,
# as the README says, without a warning, and runs it.
#   -DVELMORA_BUILD_DIR=  the framework's build tree
#   -DCONSUMER_SOURCE=    this folder
#   -DWORK_DIR=           a scratch folder, emptied first
#   -DCXX_COMPILER= -DBUILD_TYPE=  as the framework was built
#   -DREADME=             the README
#   -DFONTS_PAK=          the fonts.pak the build wrote
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output
                  ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "failed (${result}): ${ARGN}\n${output}")
  endif()
  set(output "${output}" PARENT_SCOPE)
endfunction()

# Runs an example in the scratch folder and checks that it printed `said`.
function(run_example program said)
  run(${program} ${ARGN} WORKING_DIRECTORY ${WORK_DIR})
  if(NOT output MATCHES "${said}")
    message(FATAL_ERROR "${program} did not print \"${said}\":\n${output}")
  endif()
  message(STATUS "${program}: ${said}")
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
run(${CMAKE_COMMAND} --install ${VELMORA_BUILD_DIR} --prefix ${prefix})
foreach(installed include/velmora/gui/Desktop.h include/velmora/png/PngFile.h
                  include/velmora/core/DataFolderInstalled.h lib/cmake/Velmora/VelmoraConfig.cmake
                  lib/pkgconfig/velmora.pc lib/pkgconfig/velmora-png.pc
                  share/velmora/fonts.pak share/velmora/guigfx.pak
                  share/velmora/widgets/textbox.wgt share/velmora/examples/CMakeLists.txt
                  bin/velmora_assets bin/velmora_inspect bin/velmora_pack bin/velmora_capture bin/velmora_gallery)
  if(NOT EXISTS ${prefix}/${installed})
    message(FATAL_ERROR "the install has no ${installed}")
  endif()
endforeach()
run(${prefix}/bin/velmora_inspect ${prefix}/share/velmora/widgets/button.wgt)

run(${CMAKE_COMMAND} -S ${CONSUMER_SOURCE} -B ${WORK_DIR}/build
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
    -DCMAKE_BUILD_TYPE=${BUILD_TYPE})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build --parallel 4)
run(${WORK_DIR}/build/velmora_consumer WORKING_DIRECTORY ${WORK_DIR})
if(NOT output MATCHES "consumer: ok")
  message(FATAL_ERROR "the consumer did not say ok:\n${output}")
endif()
message(STATUS "${output}")

# Examples by CMake, from the sources the package installs.
run(${CMAKE_COMMAND} -S ${prefix}/share/velmora/examples -B ${WORK_DIR}/examples
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
    -DCMAKE_BUILD_TYPE=${BUILD_TYPE})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/examples --target draw_to_png form_with_widgets --parallel 4)
run_example(${WORK_DIR}/examples/draw_to_png "saved draw_to_png.png")
run_example(${WORK_DIR}/examples/form_with_widgets "send: name \"ada\"" --headless)

# Examples by pkg-config and the compiler alone.
set(ENV{PKG_CONFIG_PATH} ${prefix}/lib/pkgconfig)
run(pkg-config --cflags --libs velmora-png)
string(STRIP "${output}" flags)
separate_arguments(flags UNIX_COMMAND "${flags}")
foreach(example text_layout object_files)
  run(${CXX_COMPILER} ${prefix}/share/velmora/examples/${example}/main.cpp ${flags}
      -o ${WORK_DIR}/${example})
endforeach()
run_example(${WORK_DIR}/text_layout "saved text_layout.png")
run_example(${WORK_DIR}/object_files "wrong class id: not loaded")

# The code block that follows the line "<!-- first program: NAME -->" in
# the README, into the variable.
file(READ ${README} readme)
function(readme_block name variable)
  set(marker "<!-- first program: ${name} -->")
  string(FIND "${readme}" "${marker}" at)
  if(at LESS 0)
    message(FATAL_ERROR "the README has no line ${marker}")
  endif()
  string(SUBSTRING "${readme}" ${at} -1 rest)
  string(FIND "${rest}" "```" open)
  string(SUBSTRING "${rest}" ${open} -1 rest)
  string(FIND "${rest}" "\n" line_end)
  math(EXPR start "${line_end} + 1")
  string(SUBSTRING "${rest}" ${start} -1 rest)
  string(FIND "${rest}" "```" close)
  if(close LESS 0)
    message(FATAL_ERROR "the README's block ${name} does not end")
  endif()
  string(SUBSTRING "${rest}" 0 ${close} block)
  set(${variable} "${block}" PARENT_SCOPE)
endfunction()

set(hello ${WORK_DIR}/hello)
foreach(name CMakeLists.txt hello.cpp)
  readme_block(${name} block)
  file(WRITE ${hello}/${name} "${block}")
endforeach()
run(${CMAKE_COMMAND} -S ${hello} -B ${hello}/build -DCMAKE_PREFIX_PATH=${prefix}
    -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
    "-DCMAKE_CXX_FLAGS=-Wall -Wextra -Werror")
run(${CMAKE_COMMAND} --build ${hello}/build)
file(MAKE_DIRECTORY ${hello}/run)
execute_process(COMMAND ${hello}/build/hello ${FONTS_PAK} WORKING_DIRECTORY ${hello}/run
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0 OR NOT output MATCHES "hello.png written")
  message(FATAL_ERROR "the README's first program failed (${result}):\n${output}")
endif()
file(READ ${hello}/run/hello.png signature LIMIT 8 HEX)
if(NOT signature STREQUAL "89504e470d0a1a0a")
  message(FATAL_ERROR "the README's first program wrote no PNG file (${signature})")
endif()
message(STATUS "the README's first program: ${output}")
