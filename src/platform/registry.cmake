add_library(tsl_platform_registry STATIC
  ${CMAKE_CURRENT_LIST_DIR}/registry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/regfile.cpp
)
target_link_libraries(tsl_platform_registry PUBLIC tsl_platform_values tsl_platform_base)
