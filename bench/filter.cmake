# Command-line programs with their own main, for timing the launcher's ranking against other filters:
# launcher-candidates writes a candidate file, launcher-filter ranks a file's lines for a query.
add_executable(launcher-filter ${CMAKE_CURRENT_SOURCE_DIR}/filter/LauncherFilter.cpp)
target_link_libraries(launcher-filter PRIVATE wendlo_launcher)

add_executable(launcher-candidates ${CMAKE_CURRENT_SOURCE_DIR}/filter/LauncherCandidateFile.cpp)
target_include_directories(launcher-candidates PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(launcher-candidates PRIVATE wendlo_options)
