# What `cmake --install` puts beside the library and its CMake package, so
# that a program on the installed framework needs nothing from the tree:
#   bin/                  velmora_assets, velmora_inspect, velmora_pack,
#                         velmora_capture, velmora_gallery
#   share/velmora/        the data files: fonts.pak, guigfx.pak, widgets/*.wgt
#   share/velmora/themes/dark/  the dark theme's guigfx.pak and widgets/*.wgt
#   share/velmora/examples/  the examples' sources, with a CMakeLists.txt
#                         that builds them against the package
#   lib/pkgconfig/        velmora.pc and velmora-png.pc
#   include/velmora/core/DataFolderInstalled.h: the data folder of this
#                         install, read through core/DataFolder.h
# The data folder is PREFIX/share/velmora, as the demo and the gallery look
# for it (VELMORA_INSTALL_DATA_DIR, set with the CMake package); the
# package names it in Velmora_DATA_DIR.

install(TARGETS velmora_assets velmora_inspect velmora_pack velmora_capture velmora_gallery
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

get_target_property(velmora_built_data velmora_data VELMORA_DATA_DIR)
install(FILES ${velmora_built_data}/fonts.pak ${velmora_built_data}/guigfx.pak
        DESTINATION ${VELMORA_INSTALL_DATA_DIR})
install(DIRECTORY ${velmora_built_data}/widgets/ DESTINATION ${VELMORA_INSTALL_DATA_DIR}/widgets
        FILES_MATCHING PATTERN "*.wgt")
install(DIRECTORY ${velmora_built_data}/themes/ DESTINATION ${VELMORA_INSTALL_DATA_DIR}/themes
        FILES_MATCHING PATTERN "*.pak" PATTERN "*.wgt")
install(DIRECTORY examples/ DESTINATION ${VELMORA_INSTALL_DATA_DIR}/examples)

# The header holds the folder the files went to, which is known only when
# they are installed (`cmake --install --prefix` may choose another
# prefix than the one configured).
install(CODE "
  file(TO_CMAKE_PATH \"\${CMAKE_INSTALL_PREFIX}/${VELMORA_INSTALL_DATA_DIR}\" velmora_data_folder)
  file(WRITE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_INCLUDEDIR}/velmora/core/DataFolderInstalled.h\"
\"// Written by cmake --install: the data folder of this install of Velmora.
#pragma once
#define VELMORA_INSTALLED_DATA_FOLDER \\\"\${velmora_data_folder}\\\"
\")")

# pkg-config files beside the CMake package. The library is linked whole,
# for the factories its classes register from static initialisers; the
# prefix is found from the file's own place, so a moved install still
# works.
set(VELMORA_PC_LINK_OPTIONS "")
if(VELMORA_SANITIZE)
  set(VELMORA_PC_LINK_OPTIONS "-fsanitize=address,undefined")
elseif(VELMORA_TSAN)
  set(VELMORA_PC_LINK_OPTIONS "-fsanitize=thread")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/velmora.pc.in ${CMAKE_CURRENT_BINARY_DIR}/velmora.pc @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/velmora-png.pc.in ${CMAKE_CURRENT_BINARY_DIR}/velmora-png.pc
               @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/velmora.pc ${CMAKE_CURRENT_BINARY_DIR}/velmora-png.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
