# zavo_dependencies: the libraries that zavo and its tests call.
find_package(JPEG REQUIRED)
find_package(PNG REQUIRED)
find_package(GIF 5.1 REQUIRED)
find_package(Threads REQUIRED)

# These two come without a CMake package.
find_path(JBIG_INCLUDE_DIR jbig.h REQUIRED)
find_library(JBIG_LIBRARY jbig REQUIRED)
find_path(YUV_INCLUDE_DIR libyuv.h REQUIRED)
find_library(YUV_LIBRARY yuv REQUIRED)

add_library(zavo_dependencies INTERFACE)
target_include_directories(zavo_dependencies SYSTEM INTERFACE ${JBIG_INCLUDE_DIR} ${YUV_INCLUDE_DIR})
target_link_libraries(zavo_dependencies INTERFACE
  JPEG::JPEG PNG::PNG GIF::GIF ${JBIG_LIBRARY} ${YUV_LIBRARY} Threads::Threads)
