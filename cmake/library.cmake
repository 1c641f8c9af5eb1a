# zavo_objects: all the code, for the library and for the tests that reach inside it. Each source folder adds
# its own files.
add_library(zavo_objects OBJECT)
set_target_properties(zavo_objects PROPERTIES
  POSITION_INDEPENDENT_CODE ON
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON)
target_include_directories(zavo_objects PUBLIC src include)
target_compile_definitions(zavo_objects PRIVATE ZAVO_BUILDING_LIBRARY)
# A fused multiply-add rounds differently, and every machine must give the same pixels.
target_compile_options(zavo_objects PRIVATE
  -ffp-contract=off -fno-exceptions -fno-rtti -fno-semantic-interposition)
target_link_libraries(zavo_objects PUBLIC zavo_dependencies zavo_jbig_kit)

# The decoder's hot paths cross files.
if(ZAVO_LTO)
  include(CheckIPOSupported)
  check_ipo_supported(RESULT ZAVO_LTO_SUPPORTED LANGUAGES CXX)
  if(ZAVO_LTO_SUPPORTED)
    set_target_properties(zavo_objects PROPERTIES INTERPROCEDURAL_OPTIMIZATION_RELEASE ON)
    target_link_options(zavo_objects INTERFACE "$<$<CONFIG:Release>:${CMAKE_CXX_COMPILE_OPTIONS_IPO}>")
    # MinGW's linker finds an inline function defined twice when optimised and plain objects both have it.
    # So the objects also carry plain code, which the tests link with.
    if(MINGW)
      target_compile_options(zavo_objects PRIVATE -ffat-lto-objects)
    endif()
  endif()
endif()

# zavo: the shared library.
add_library(zavo SHARED)
add_library(zavo::zavo ALIAS zavo)
target_link_libraries(zavo PRIVATE zavo_objects)
target_include_directories(zavo INTERFACE
  $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)

if(WIN32)
  set_target_properties(zavo PROPERTIES PREFIX "")
  target_link_options(zavo PRIVATE $<$<CONFIG:Release>:-s>)
else()
  # Hidden visibility alone would still let the standard library's templates out.
  set(version_script ${CMAKE_CURRENT_LIST_DIR}/zavo.map)
  target_link_options(zavo PRIVATE LINKER:--version-script=${version_script} LINKER:--as-needed)
  # Clang leaves the sanitizers' runtime to the program.
  if(NOT ZAVO_SANITIZERS)
    target_link_options(zavo PRIVATE LINKER:--no-undefined)
  endif()
  set_target_properties(zavo PROPERTIES
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR}
    LINK_DEPENDS ${version_script})
endif()
