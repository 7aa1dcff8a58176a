# The Wayland benchmark runs the program itself on the private desktop of the Wayland tests.
if(TARGET wendlo_wayland_test_desktop)
    target_link_libraries(WaylandSwitchingBenchmark PRIVATE wendlo_wayland_test_desktop)
    target_compile_definitions(WaylandSwitchingBenchmark PRIVATE WENDLO_PROGRAM="$<TARGET_FILE:wendlo>")
    add_dependencies(WaylandSwitchingBenchmark wendlo)
else()
    set_target_properties(WaylandSwitchingBenchmark PROPERTIES EXCLUDE_FROM_ALL ON)
endif()
