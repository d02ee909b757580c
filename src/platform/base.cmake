add_library(tsl_platform_base STATIC
  ${CMAKE_CURRENT_LIST_DIR}/hresult.cpp
  ${CMAKE_CURRENT_LIST_DIR}/messages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cstring.cpp
  ${CMAKE_CURRENT_LIST_DIR}/exceptions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/threads.cpp
)
tsl_include_root(tsl_platform_base PUBLIC platform ${CMAKE_SOURCE_DIR}/src/platform)
target_link_libraries(tsl_platform_base PUBLIC Threads::Threads)
