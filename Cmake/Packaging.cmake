# The libraries a game links, as PlayTimeLimit::<Name> both in a build that adds this repository and
# in an install that find_package(PlayTimeLimit) reads:
#
#   add_library(PlayTimeLimitCore SHARED ...)
#   ptl_product_library(PlayTimeLimitCore Core OUTPUT_NAME PlayTimeLimitCore DEPENDENCIES Threads date)
#   ...
#   ptl_install_package()   # once, after every product library
#
# The real target names carry our prefix so they cannot clash with a game's own. Headers come from the
# library's Public/ folder and install flat under include/PlayTimeLimit/, so `#include "CoreTypes.h"`
# and `#include "PlayTimeLimitImpl.h"` work the same in the build tree and in an install. Every library
# installs to the library folder with an RPATH of $ORIGIN: the modules find each other there, and that
# folder is the module folder of an installed layout.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(PtlPackageConfigDir ${CMAKE_INSTALL_LIBDIR}/cmake/PlayTimeLimit)

# DEPENDENCIES: packages whose imported targets the library links in its interface, or privately when
# they are shared libraries (the export lists those for the game's linker); the installed package
# config finds them again for the game.
function(ptl_product_library Target ExportName)
    cmake_parse_arguments(PARSE_ARGV 2 Arg "" "OUTPUT_NAME" "DEPENDENCIES")
    add_library(PlayTimeLimit::${ExportName} ALIAS ${Target})
    file(GLOB_RECURSE Headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/Public/*.h)
    target_sources(${Target} PUBLIC FILE_SET HEADERS BASE_DIRS ${CMAKE_CURRENT_SOURCE_DIR}/Public FILES ${Headers})
    # A game on C++17 gets C++20 for what it compiles against our headers, instead of errors in them.
    target_compile_features(${Target} PUBLIC cxx_std_20)
    set_target_properties(${Target} PROPERTIES EXPORT_NAME ${ExportName} VERSION ${PROJECT_VERSION}
                                               SOVERSION ${PROJECT_VERSION_MAJOR} INSTALL_RPATH "$ORIGIN")
    if(Arg_OUTPUT_NAME)
        set_target_properties(${Target} PROPERTIES OUTPUT_NAME ${Arg_OUTPUT_NAME})
    endif()
    install(TARGETS ${Target} EXPORT PlayTimeLimitTargets
            LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
            FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/PlayTimeLimit)
    set_property(GLOBAL APPEND PROPERTY PTL_PACKAGE_DEPENDENCIES ${Arg_DEPENDENCIES})
endfunction()

function(ptl_install_package)
    get_property(PtlPackageDependencies GLOBAL PROPERTY PTL_PACKAGE_DEPENDENCIES)
    list(REMOVE_DUPLICATES PtlPackageDependencies)
    install(EXPORT PlayTimeLimitTargets NAMESPACE PlayTimeLimit:: DESTINATION ${PtlPackageConfigDir})
    configure_package_config_file(${PROJECT_SOURCE_DIR}/Cmake/PlayTimeLimitConfig.cmake.in
                                  ${PROJECT_BINARY_DIR}/PlayTimeLimitConfig.cmake
                                  INSTALL_DESTINATION ${PtlPackageConfigDir} PATH_VARS CMAKE_INSTALL_LIBDIR)
    write_basic_package_version_file(${PROJECT_BINARY_DIR}/PlayTimeLimitConfigVersion.cmake
                                     COMPATIBILITY SameMajorVersion)
    install(FILES ${PROJECT_BINARY_DIR}/PlayTimeLimitConfig.cmake ${PROJECT_BINARY_DIR}/PlayTimeLimitConfigVersion.cmake
            DESTINATION ${PtlPackageConfigDir})
endfunction()
