add_library(tsl_platform_values STATIC
  ${CMAKE_CURRENT_LIST_DIR}/bstr.cpp
  ${CMAKE_CURRENT_LIST_DIR}/oledate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/safearray.cpp
  ${CMAKE_CURRENT_LIST_DIR}/variant.cpp
)
target_link_libraries(tsl_platform_values PUBLIC tsl_platform_base)
