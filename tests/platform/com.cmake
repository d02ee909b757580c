# The test server is loaded by path through the registry, as a real server would be, so it
# links the shared platform library: it must see the same registry cache, error objects and
# class table as the test program.
add_library(tsl_testserver SHARED ${CMAKE_CURRENT_LIST_DIR}/testserver/testserver.cpp)
target_link_libraries(tsl_testserver PRIVATE tslplatform)

add_executable(platform_com_tests
  ${CMAKE_CURRENT_LIST_DIR}/test_com_guid.cpp
  ${CMAKE_CURRENT_LIST_DIR}/test_com_unknown.cpp
  ${CMAKE_CURRENT_LIST_DIR}/test_com_connection_point.cpp
  ${CMAKE_CURRENT_LIST_DIR}/test_com_errors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/test_com_create.cpp
  ${CMAKE_CURRENT_LIST_DIR}/test_com_server.cpp
)
target_link_libraries(platform_com_tests PRIVATE tslplatform tsl_test_main)
target_compile_definitions(platform_com_tests PRIVATE
  TSL_TESTSERVER_PATH="$<TARGET_FILE:tsl_testserver>"
  TSL_PLATFORM_PATH="$<TARGET_FILE:tslplatform>")
add_dependencies(platform_com_tests tsl_testserver)
gtest_discover_tests(platform_com_tests)
