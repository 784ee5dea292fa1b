# The install: `cmake --install` of this build into a temporary DESTDIR and prefix, checked by
# Debian's desktop-entry and AppStream validators; the installed program answers --version and
# --help without a display.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate REQUIRED)
find_program(APPSTREAMCLI appstreamcli REQUIRED)
add_test(NAME install_layout
  COMMAND ${Python3_EXECUTABLE} -B ${CMAKE_CURRENT_LIST_DIR}/check_install.py
          --build ${CMAKE_BINARY_DIR} --cmake ${CMAKE_COMMAND}
          --manifest ${CMAKE_SOURCE_DIR}/manifest/velmorada.conf.json
          --desktop-file-validate ${DESKTOP_FILE_VALIDATE} --appstreamcli ${APPSTREAMCLI}
          --version ${PROJECT_VERSION})
set_tests_properties(install_layout PROPERTIES LABELS install TIMEOUT 120)

# Plain CMake without a suitable Node.js stops at configure, unless the placeholder page is asked for.
add_test(NAME configure_without_node
  COMMAND ${Python3_EXECUTABLE} -B ${CMAKE_CURRENT_LIST_DIR}/check_configure.py
          --cmake ${CMAKE_COMMAND} --source ${CMAKE_SOURCE_DIR})
set_tests_properties(configure_without_node PROPERTIES LABELS install TIMEOUT 300)
