add_library(tsl_platform_com STATIC
  ${CMAKE_CURRENT_LIST_DIR}/guid.cpp
  ${CMAKE_CURRENT_LIST_DIR}/errorinfo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/comerror.cpp
  ${CMAKE_CURRENT_LIST_DIR}/com.cpp
  ${CMAKE_CURRENT_LIST_DIR}/connectionpoint.cpp
  ${CMAKE_CURRENT_LIST_DIR}/module.cpp
)
target_link_libraries(tsl_platform_com PUBLIC tsl_platform_registry tsl_platform_values tsl_platform_base ${CMAKE_DL_LIBS})
