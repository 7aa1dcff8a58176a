# A small program that claims the single-instance socket, so that two real processes can meet.
add_executable(wendlo_single_instance_probe ${CMAKE_CURRENT_LIST_DIR}/probe/SingleInstanceProbe.cpp)
target_link_libraries(wendlo_single_instance_probe PRIVATE wendlo_app wendlo_test_processes)
target_compile_definitions(wendlo_app_tests PRIVATE
    WENDLO_SINGLE_INSTANCE_PROBE="$<TARGET_FILE:wendlo_single_instance_probe>")
add_dependencies(wendlo_app_tests wendlo_single_instance_probe)
target_compile_definitions(wendlo_app_tests PRIVATE WENDLO_EXECUTABLE="$<TARGET_FILE:wendlo>")
add_dependencies(wendlo_app_tests wendlo)
target_link_libraries(wendlo_app_tests PRIVATE wendlo_test_processes)
