# zavo_dependencies: the libraries that zavo and its tests call.
find_package(JPEG REQUIRED)
find_package(PNG REQUIRED)
find_package(GIF 5.1 REQUIRED)
find_package(Threads REQUIRED)

# These two come without a CMake package.
find_path(JBIG_INCLUDE_DIR jbig.h REQUIRED)
find_path(YUV_INCLUDE_DIR libyuv.h REQUIRED)
find_library(YUV_LIBRARY yuv REQUIRED)

add_library(zavo_dependencies INTERFACE)
target_include_directories(zavo_dependencies SYSTEM INTERFACE ${JBIG_INCLUDE_DIR} ${YUV_INCLUDE_DIR})
target_link_libraries(zavo_dependencies INTERFACE
  JPEG::JPEG PNG::PNG GIF::GIF ${YUV_LIBRARY} Threads::Threads)

# zavo_jbig_kit: the library's own copy of JBIG-KIT, which aborts the process when an allocation fails. Its
# calls to the heap and to abort go to src/api/jbig_mask.cpp instead, so that a mask decode can fail and free
# what it took. Only the static library can be relinked so, and only the library's objects link with it.
find_library(JBIG_ARCHIVE libjbig.a REQUIRED)
if(WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(c_symbol_prefix _)
endif()
set(renames)
foreach(function malloc calloc realloc free abort)
  list(APPEND renames --redefine-sym ${c_symbol_prefix}${function}=${c_symbol_prefix}zavo_jbig_${function})
endforeach()
set(jbig_kit ${CMAKE_BINARY_DIR}/jbig-kit/libjbig.a)
add_custom_command(OUTPUT ${jbig_kit}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/jbig-kit
  COMMAND ${CMAKE_OBJCOPY} ${renames} ${JBIG_ARCHIVE} ${jbig_kit}
  DEPENDS ${JBIG_ARCHIVE}
  COMMENT "Giving JBIG-KIT the library's heap"
  VERBATIM)
add_custom_target(zavo_jbig_kit_archive DEPENDS ${jbig_kit})
add_library(zavo_jbig_kit STATIC IMPORTED)
set_target_properties(zavo_jbig_kit PROPERTIES IMPORTED_LOCATION ${jbig_kit})
add_dependencies(zavo_jbig_kit zavo_jbig_kit_archive)
