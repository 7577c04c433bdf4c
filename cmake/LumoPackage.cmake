# What an installed Lumo offers its users: find_package(Lumo) with the
# targets Lumo::lumo, Lumo::be and Lumo::testing, and pkg-config files
# lumo.pc, be.pc and lumo-testing.pc. Every path is relative to the prefix,
# so an installed tree can be moved as a whole.
include(CMakePackageConfigHelpers)

set(LUMO_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Lumo)

install(EXPORT LumoTargets NAMESPACE Lumo:: DESTINATION ${LUMO_CMAKE_DIR}
  FILE LumoTargets.cmake COMPONENT Development)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/LumoConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/LumoConfig.cmake INSTALL_DESTINATION ${LUMO_CMAKE_DIR})
# 3.x serves any request for 3.y with y <= x.
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/LumoConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/LumoConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/LumoConfigVersion.cmake
  DESTINATION ${LUMO_CMAKE_DIR} COMPONENT Development)

# pkg-config finds the prefix from where the .pc file lies.
file(RELATIVE_PATH LUMO_PC_PREFIX_FROM_PCDIR "/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/")
string(REGEX REPLACE "/$" "" LUMO_PC_PREFIX_FROM_PCDIR "${LUMO_PC_PREFIX_FROM_PCDIR}")
set(LUMO_PC_BE_CFLAGS " -I\${includedir}/be")
foreach(kit support app storage interface kernel)
  string(APPEND LUMO_PC_BE_CFLAGS " -I\${includedir}/be/${kit}")
endforeach()
foreach(pc lumo be lumo-testing)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${pc}.pc.in ${CMAKE_CURRENT_BINARY_DIR}/${pc}.pc @ONLY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${pc}.pc
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT Development)
endforeach()
