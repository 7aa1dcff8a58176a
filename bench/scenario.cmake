# wendlo-scenario writes a generated desktop of any size as a scenario file, for measuring
# `wendlo simulate` on many windows.
add_executable(wendlo-scenario ${CMAKE_CURRENT_SOURCE_DIR}/scenario/GenerateScenario.cpp)
target_include_directories(wendlo-scenario PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(wendlo-scenario PRIVATE wendlo_options nlohmann_json::nlohmann_json)
