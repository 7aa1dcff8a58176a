# The X11 benchmark drives the adapters on the private desktop of the X11 tests.
if(TARGET wendlo_x11_test_desktop)
    target_link_libraries(X11EnumerationBenchmark PRIVATE wendlo_x11_test_desktop)
    target_include_directories(X11EnumerationBenchmark PRIVATE ${CMAKE_SOURCE_DIR}/tests)
else()
    set_target_properties(X11EnumerationBenchmark PROPERTIES EXCLUDE_FROM_ALL ON)
endif()
