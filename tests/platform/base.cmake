add_executable(platform_base_tests
  ${CMAKE_CURRENT_LIST_DIR}/test_base_messages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/test_base_cstring.cpp
  ${CMAKE_CURRENT_LIST_DIR}/test_base_exceptions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/test_base_files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/test_base_threads.cpp
  ${CMAKE_CURRENT_LIST_DIR}/test_base_text.cpp
)
target_link_libraries(platform_base_tests PRIVATE tsl_platform_base tsl_test_main)
gtest_discover_tests(platform_base_tests)
