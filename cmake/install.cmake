# The library, its header, a CMake package and a pkg-config file. A host links with zavo alone, so neither
# description names a dependency.
include(CMakePackageConfigHelpers)

set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/zavo)
install(TARGETS zavo EXPORT zavo)
install(DIRECTORY include/zavo TYPE INCLUDE)
install(EXPORT zavo NAMESPACE zavo:: FILE zavo-config.cmake DESTINATION ${package_dir})
write_basic_package_version_file(zavo-config-version.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/zavo-config-version.cmake DESTINATION ${package_dir})

# Paths relative to the file itself stay right under `cmake --install --prefix`.
file(RELATIVE_PATH libdir_to_includedir ${CMAKE_INSTALL_FULL_LIBDIR} ${CMAKE_INSTALL_FULL_INCLUDEDIR})
configure_file(${CMAKE_CURRENT_LIST_DIR}/zavo.pc.in zavo.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/zavo.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
