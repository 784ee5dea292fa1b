# The shell: its window-free parts are unit tests in test_shell (tests/shell/*_test.cpp); the
# real window runs in a session of its own (session.py: Xvfb, a private session bus, the
# notification-service stand-in, a temporary home).
target_link_libraries(test_shell PRIVATE velmorada_shell_core)

# What the window drivers share: their step files and the answers to native save dialogs.
add_library(velmorada_window_driver STATIC ${CMAKE_CURRENT_LIST_DIR}/driver/step_file.cpp
                                           ${CMAKE_CURRENT_LIST_DIR}/driver/dialog_answers.cpp)
target_include_directories(velmorada_window_driver PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(velmorada_window_driver PUBLIC velmorada_shell nlohmann_json::nlohmann_json)

add_executable(velmorada-shell-test ${CMAKE_CURRENT_LIST_DIR}/shell_test_driver.cpp)
target_link_libraries(velmorada-shell-test PRIVATE velmorada_window_driver)

add_executable(velmorada-notify-standin ${CMAKE_CURRENT_LIST_DIR}/notify_standin.cpp)
target_link_libraries(velmorada-notify-standin PRIVATE PkgConfig::GIO nlohmann_json::nlohmann_json)

find_program(XVFB Xvfb REQUIRED)
find_program(DBUS_DAEMON dbus-daemon REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

add_test(NAME shell_window
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/window_test.py
          --shell $<TARGET_FILE:velmorada-shell-test>
          --standin $<TARGET_FILE:velmorada-notify-standin>
          --steps ${CMAKE_CURRENT_LIST_DIR}/window_steps.js)
# It drives a real window and native dialogs with waits of its own: run it with the machine to itself.
set_tests_properties(shell_window PROPERTIES LABELS shell TIMEOUT 240 RESOURCE_LOCK xvfb RUN_SERIAL TRUE)

# The program itself, which takes no test input: window, first bridge answer, log.
add_test(NAME shell_production_smoke
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/production_smoke.py
          --exe $<TARGET_FILE:velmorada>
          --screenshot ${CMAKE_BINARY_DIR}/artifacts/interface.png)
set_tests_properties(shell_production_smoke PROPERTIES LABELS shell TIMEOUT 120 RESOURCE_LOCK xvfb)

# The roads: each roads/*.js walks one road of the interface end to end in the real window, against
# the fake Admin API inside the driver (see road_driver.cpp), keeping a picture of every step under
# artifacts/roads/<road>/.
add_executable(velmorada-road ${CMAKE_CURRENT_LIST_DIR}/road_driver.cpp
                              ${CMAKE_CURRENT_LIST_DIR}/driver/road_calls.cpp
                              ${CMAKE_CURRENT_LIST_DIR}/driver/scripted_fake.cpp)
target_link_libraries(velmorada-road PRIVATE velmorada_window_driver velmorada_test_support)
file(GLOB VELMORADA_ROADS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/roads/*.js)
foreach(road ${VELMORADA_ROADS})
  get_filename_component(road_name ${road} NAME_WE)
  add_test(NAME shell_road_${road_name}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/run_road.py
            --driver $<TARGET_FILE:velmorada-road>
            --standin $<TARGET_FILE:velmorada-notify-standin>
            --lib ${CMAKE_CURRENT_LIST_DIR}/road_lib.js
            --road ${road}
            --artifacts ${CMAKE_BINARY_DIR}/artifacts/roads)
  set_tests_properties(shell_road_${road_name} PROPERTIES
    LABELS shell TIMEOUT 300 RESOURCE_LOCK xvfb RUN_SERIAL TRUE FIXTURES_REQUIRED graphql_docs)
endforeach()
