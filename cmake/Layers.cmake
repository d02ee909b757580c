# Each layer's headers are reached as "<layer>/Name.h" through an include root of the layer's
# own: a directory in the build tree that holds only a link to that layer's folder. A library
# names the roots of the layers it may use, so a header of a higher layer does not compile below it.
set(TSL_INCLUDE_ROOTS ${CMAKE_BINARY_DIR}/include-roots)

# tsl_include_root(<target> <PUBLIC|PRIVATE|INTERFACE> <name> <folder>): the target (and, unless
# PRIVATE, its users) reach <folder> as "<name>/...".
function(tsl_include_root target scope name folder)
  file(RELATIVE_PATH where ${CMAKE_SOURCE_DIR} ${folder})
  string(MAKE_C_IDENTIFIER "${where}" key)
  set(root ${TSL_INCLUDE_ROOTS}/${key})
  if(NOT IS_SYMLINK ${root}/${name})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${folder} ${root}/${name} SYMBOLIC)
  endif()
  target_include_directories(${target} ${scope} ${root})
  # Diagnostics, __FILE__ and debug information name the real file, not the link.
  if(scope STREQUAL "INTERFACE")
    target_compile_options(${target} INTERFACE -ffile-prefix-map=${root}/${name}=${folder})
  else()
    target_compile_options(${target} ${scope} -ffile-prefix-map=${root}/${name}=${folder})
  endif()
endfunction()

# tsl_layer(<target> <PUBLIC|PRIVATE|INTERFACE>): the target's own layer, src/<folder of the target's CMakeLists>.
function(tsl_layer target scope)
  get_filename_component(layer ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  tsl_include_root(${target} ${scope} ${layer} ${CMAKE_CURRENT_SOURCE_DIR})
endfunction()
