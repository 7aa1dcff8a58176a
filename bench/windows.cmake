# The enumeration benchmark reuses the forwarding workspace of the test support.
target_include_directories(WindowEnumerationBenchmark PRIVATE ${CMAKE_SOURCE_DIR}/tests)
