# The launcher benchmarks reuse the hand-written fakes of the test support.
target_include_directories(LauncherModeBenchmark PRIVATE ${CMAKE_SOURCE_DIR}/tests)
