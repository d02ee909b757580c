add_library(tsl_platform_base STATIC
  ${CMAKE_CURRENT_LIST_DIR}/hresult.cpp
  ${CMAKE_CURRENT_LIST_DIR}/messages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cstring.cpp
  ${CMAKE_CURRENT_LIST_DIR}/exceptions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/threads.cpp
)
target_include_directories(tsl_platform_base PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(tsl_platform_base PUBLIC Threads::Threads)
