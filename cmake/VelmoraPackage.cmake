# Velmora as a package: the one target a program links, Velmora::velmora,
# in the tree (an ALIAS) and installed (cmake --install, then
# find_package(Velmora) in another project), and the optional component
# Velmora::png that saves pictures (png/CMakeLists.txt).
#
# Velmora::velmora brings the framework library linked whole (every class
# registers its factory from a static initialiser in its own object file,
# which an ordinary static link would drop), the include folder and the
# link dependencies (SDL2, threads; the sanitizers when the framework was
# built with them).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

find_package(Threads REQUIRED)
target_link_libraries(velmora PUBLIC Threads::Threads)
set_target_properties(velmora PROPERTIES EXPORT_NAME velmora_static)

add_library(velmora_whole INTERFACE)
# The export does not rename targets inside $<LINK_LIBRARY>: the installed
# form names the imported library itself.
target_link_libraries(velmora_whole INTERFACE
  "$<BUILD_INTERFACE:$<LINK_LIBRARY:WHOLE_ARCHIVE,velmora>>"
  "$<INSTALL_INTERFACE:$<LINK_LIBRARY:WHOLE_ARCHIVE,Velmora::velmora_static>>")
if(VELMORA_SANITIZE)
  target_link_options(velmora_whole INTERFACE -fsanitize=address,undefined)
elseif(VELMORA_TSAN)
  target_link_options(velmora_whole INTERFACE -fsanitize=thread)
endif()
# The data folder a program reads through core/DataFolder.h: in the tree,
# where the build writes the data files.
target_compile_definitions(velmora_whole INTERFACE
  "$<BUILD_INTERFACE:VELMORA_DATA_FOLDER=\"$<TARGET_PROPERTY:velmora_data,VELMORA_DATA_DIR>\">")
set_target_properties(velmora_whole PROPERTIES EXPORT_NAME velmora)
add_library(Velmora::velmora ALIAS velmora_whole)

set(VELMORA_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Velmora)
install(TARGETS velmora velmora_whole EXPORT VelmoraTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
# The framework's headers keep their layer folders: #include "gui/Desktop.h".
install(DIRECTORY core image platform render text gui png
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/velmora
        FILES_MATCHING PATTERN "*.h")
install(EXPORT VelmoraTargets NAMESPACE Velmora:: DESTINATION ${VELMORA_CMAKE_DIR})
# The optional PNG component, Velmora::png, in an export of its own: the
# package loads it only where libpng is found.
install(TARGETS velmora_png EXPORT VelmoraPngTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(EXPORT VelmoraPngTargets NAMESPACE Velmora:: DESTINATION ${VELMORA_CMAKE_DIR})
# Where the data files go (cmake/VelmoraInstall.cmake); the package names
# the folder in Velmora_DATA_DIR.
set(VELMORA_INSTALL_DATA_DIR ${CMAKE_INSTALL_DATADIR}/velmora)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/VelmoraConfig.cmake.in
                              ${CMAKE_CURRENT_BINARY_DIR}/VelmoraConfig.cmake
                              INSTALL_DESTINATION ${VELMORA_CMAKE_DIR}
                              PATH_VARS VELMORA_INSTALL_DATA_DIR)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/VelmoraConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/VelmoraConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/VelmoraConfigVersion.cmake
        DESTINATION ${VELMORA_CMAKE_DIR})
