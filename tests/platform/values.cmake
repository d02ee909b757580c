add_executable(platform_values_tests
  ${CMAKE_CURRENT_LIST_DIR}/test_values_bstr.cpp
  ${CMAKE_CURRENT_LIST_DIR}/test_values_oledate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/test_values_safearray.cpp
  ${CMAKE_CURRENT_LIST_DIR}/test_values_variant.cpp
)
target_link_libraries(platform_values_tests PRIVATE tsl_platform_values tsl_test_main)
gtest_discover_tests(platform_values_tests)
