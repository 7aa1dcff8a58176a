# The X test client, and the desktop fixture shared by the X11 tests and benchmarks.
add_executable(wendlo-x11-test-client ${CMAKE_CURRENT_LIST_DIR}/client/X11TestClient.cpp)
target_link_libraries(wendlo-x11-test-client PRIVATE wendlo_options PkgConfig::XCB)

add_library(wendlo_x11_test_desktop STATIC ${CMAKE_CURRENT_LIST_DIR}/desktop/X11TestDesktop.cpp)
target_include_directories(wendlo_x11_test_desktop PUBLIC ${CMAKE_CURRENT_LIST_DIR}/desktop)
target_link_libraries(wendlo_x11_test_desktop PUBLIC wendlo_options wendlo_test_processes PkgConfig::XCB Qt6::Core)
target_compile_definitions(wendlo_x11_test_desktop PRIVATE
    WENDLO_X11_TEST_CLIENT="$<TARGET_FILE:wendlo-x11-test-client>")
add_dependencies(wendlo_x11_test_desktop wendlo-x11-test-client)

if(TARGET wendlo_x11_tests)
    target_link_libraries(wendlo_x11_tests PRIVATE wendlo_x11_test_desktop)
endif()

# The program itself, which some tests run on their private desktop as a person would.
if(TARGET wendlo_x11_tests AND TARGET wendlo)
    target_compile_definitions(wendlo_x11_tests PRIVATE WENDLO_PROGRAM="$<TARGET_FILE:wendlo>")
    add_dependencies(wendlo_x11_tests wendlo)
endif()
