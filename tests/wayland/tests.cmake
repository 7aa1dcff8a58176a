# The Wayland desktop fixture (a headless sway and foot windows), shared by the Wayland tests and
# benchmarks.
add_library(wendlo_wayland_test_desktop STATIC ${CMAKE_CURRENT_LIST_DIR}/desktop/SwayDesktop.cpp
    ${CMAKE_CURRENT_LIST_DIR}/desktop/VirtualKeyboard.cpp ${CMAKE_CURRENT_LIST_DIR}/desktop/WendloOnSway.cpp)
target_include_directories(wendlo_wayland_test_desktop PUBLIC ${CMAKE_CURRENT_LIST_DIR}/desktop)
target_link_libraries(wendlo_wayland_test_desktop PUBLIC wendlo_options wendlo_test_processes
    nlohmann_json::nlohmann_json PkgConfig::WAYLAND PkgConfig::XKBCOMMON)

# The tests' own small compositor (FakeToplevelCompositor) serves with libwayland-server.
pkg_check_modules(WAYLAND_SERVER REQUIRED IMPORTED_TARGET wayland-server)
if(TARGET wendlo_wayland_tests)
    target_link_libraries(wendlo_wayland_tests PRIVATE wendlo_wayland_test_desktop PkgConfig::WAYLAND_SERVER)
endif()

# The program itself, which some tests run on their private desktop as a person would.
if(TARGET wendlo_wayland_tests AND TARGET wendlo)
    target_compile_definitions(wendlo_wayland_tests PRIVATE WENDLO_PROGRAM="$<TARGET_FILE:wendlo>")
    add_dependencies(wendlo_wayland_tests wendlo)
endif()
