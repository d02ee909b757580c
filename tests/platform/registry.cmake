add_executable(platform_registry_tests
  ${CMAKE_CURRENT_LIST_DIR}/test_registry_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/test_registry.cpp
)
target_link_libraries(platform_registry_tests PRIVATE tsl_platform_registry tsl_test_main)
gtest_discover_tests(platform_registry_tests)
