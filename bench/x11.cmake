# The X11 benchmarks drive the adapters on the private desktop of the X11 tests.
foreach(x11_benchmark X11EnumerationBenchmark X11ThumbnailCaptureBenchmark X11KeyboardFreezeBenchmark)
    if(TARGET wendlo_x11_test_desktop)
        target_link_libraries(${x11_benchmark} PRIVATE wendlo_x11_test_desktop)
        target_include_directories(${x11_benchmark} PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/tests/x11)
    else()
        set_target_properties(${x11_benchmark} PROPERTIES EXCLUDE_FROM_ALL ON)
    endif()
endforeach()

# The keyboard benchmark runs the program itself.
if(TARGET wendlo_x11_test_desktop)
    target_compile_definitions(X11KeyboardFreezeBenchmark PRIVATE WENDLO_PROGRAM="$<TARGET_FILE:wendlo>")
    add_dependencies(X11KeyboardFreezeBenchmark wendlo)
endif()
