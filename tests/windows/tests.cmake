# Stand-ins for the private window-server framework, loaded by the tests with the real dlopen.
set(fake_skylight_variants
    complete ""
    without_process_lookup WENDLO_FAKE_SKYLIGHT_WITHOUT_PROCESS_LOOKUP
    without_front_process WENDLO_FAKE_SKYLIGHT_WITHOUT_FRONT_PROCESS)
while(fake_skylight_variants)
    list(POP_FRONT fake_skylight_variants variant definition)
    set(library wendlo_fake_skylight_${variant})
    add_library(${library} MODULE ${CMAKE_CURRENT_LIST_DIR}/skylight/FakeSkyLight.cpp)
    target_include_directories(${library} PRIVATE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${library} PRIVATE wendlo_options)
    if(definition)
        target_compile_definitions(${library} PRIVATE ${definition})
    endif()
    string(TOUPPER ${variant} variant_name)
    add_dependencies(wendlo_windows_tests ${library})
    target_compile_definitions(wendlo_windows_tests PRIVATE
        WENDLO_FAKE_SKYLIGHT_${variant_name}="$<TARGET_FILE:${library}>")
endwhile()
