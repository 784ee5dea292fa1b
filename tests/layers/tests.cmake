# The layering check: every include of src/ keeps to the folders its own folder may use, as
# src/CMakeLists.txt declares them (written to layers.txt); and the check itself catches a planted
# upward include.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME layer_includes
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/check_layers.py
          --layers ${CMAKE_BINARY_DIR}/layers.txt --src ${CMAKE_SOURCE_DIR}/src)
add_test(NAME layer_includes_self_test
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/check_layers.py
          --layers ${CMAKE_BINARY_DIR}/layers.txt --self-test)
set_tests_properties(layer_includes layer_includes_self_test PROPERTIES LABELS layers)
