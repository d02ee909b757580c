# cmake --install BUILD [--prefix P]: the modules, the platform library, tslctl, the headers a
# client includes, the model table and phones, a CMake package and a pkg-config file.
#
#   P/lib/libtslplatform.so, libtslformat.so, libtsleng.so, libqclsim.so   P/bin/tslctl
#   P/include/tsleng/, qclsim/, tslformat/, platform/ (what those include)
#   P/share/tessel/models.reg, demo.json, ...
#   P/lib/cmake/Tessel/ (find_package(Tessel): Tessel::tsleng, Tessel::platform, Tessel::format)
#   P/lib/pkgconfig/tessel.pc
include(CMakePackageConfigHelpers)

# The modules find the platform library beside themselves, tslctl finds it from its own rpath.
set_target_properties(tsleng qclsim PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS tslplatform tslformat tsleng qclsim LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(TARGETS tslctl RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(DIRECTORY ${CMAKE_SOURCE_DIR}/include/tsleng ${CMAKE_SOURCE_DIR}/include/qclsim ${CMAKE_SOURCE_DIR}/include/tslformat
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
# The platform headers a client needs to create the engine and hear its events (com.h,
# connpoint.h), and every platform header that those and the public ones include, followed
# through their #include lines; a change to any of them configures anew.
file(GLOB TSL_PUBLIC_HEADERS ${CMAKE_SOURCE_DIR}/include/tsleng/*.h ${CMAKE_SOURCE_DIR}/include/qclsim/*.h)
set(TSL_CLIENT_PLATFORM_HEADERS com.h connpoint.h)
set(pending ${TSL_PUBLIC_HEADERS} ${CMAKE_SOURCE_DIR}/src/platform/com.h ${CMAKE_SOURCE_DIR}/src/platform/connpoint.h)
while(pending)
  list(POP_FRONT pending header)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${header})
  file(STRINGS ${header} includes REGEX "^#include \"platform/[^\"]+\"")
  foreach(line ${includes})
    string(REGEX REPLACE "^#include \"platform/([^\"]+)\".*" "\\1" name "${line}")
    if(NOT name IN_LIST TSL_CLIENT_PLATFORM_HEADERS)
      list(APPEND TSL_CLIENT_PLATFORM_HEADERS ${name})
      list(APPEND pending ${CMAKE_SOURCE_DIR}/src/platform/${name})
    endif()
  endforeach()
endwhile()
list(TRANSFORM TSL_CLIENT_PLATFORM_HEADERS PREPEND ${CMAKE_SOURCE_DIR}/src/platform/)
install(FILES ${TSL_CLIENT_PLATFORM_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/platform)

file(GLOB TSL_INSTALLED_PHONES ${CMAKE_SOURCE_DIR}/data/phones/*.json)
install(FILES ${CMAKE_SOURCE_DIR}/data/registry/models.reg ${TSL_INSTALLED_PHONES}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/tessel)

set(TSL_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Tessel)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/TesselConfig.cmake.in
                              ${CMAKE_BINARY_DIR}/package/TesselConfig.cmake
                              INSTALL_DESTINATION ${TSL_PACKAGE_DIR}
                              PATH_VARS CMAKE_INSTALL_LIBDIR CMAKE_INSTALL_INCLUDEDIR CMAKE_INSTALL_BINDIR
                                        CMAKE_INSTALL_DATADIR)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/TesselConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/package/TesselConfig.cmake ${CMAKE_BINARY_DIR}/package/TesselConfigVersion.cmake
        DESTINATION ${TSL_PACKAGE_DIR})

# The prefix is found from the file's own place, so that --prefix at install time holds.
file(RELATIVE_PATH TSL_PKGCONFIG_TO_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
configure_file(${CMAKE_CURRENT_LIST_DIR}/tessel.pc.in ${CMAKE_BINARY_DIR}/package/tessel.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/package/tessel.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
