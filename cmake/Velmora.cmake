# velmora_link(target): links a program to the framework library whole.
# Every class registers its factory from a static initialiser in its own
# object file; an ordinary static link would drop the object files nobody
# names and with them their registrations.
function(velmora_link target)
  target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,velmora>")
endfunction()

# velmora_test(name sources...): a GoogleTest program linked to the framework,
# its tests discovered by CTest. Parameterised tests are named by their name
# generators alone, without the printed parameter after them.
function(velmora_test name)
  add_executable(${name} ${ARGN})
  velmora_link(${name})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  # Each build tree keeps its tests' scratch files in a folder of its own,
  # so two builds (plain and sanitizer, or two checkouts) testing at once
  # never share a scratch path.
  file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/test-scratch)
  gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
                       DISCOVERY_TIMEOUT 30 NO_PRETTY_VALUES
                       PROPERTIES ENVIRONMENT "TEST_TMPDIR=${PROJECT_BINARY_DIR}/test-scratch")
endfunction()
