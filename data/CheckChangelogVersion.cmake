# cmake -DVERSION=X.Y.Z -DCHANGELOG=debian/changelog -P CheckChangelogVersion.cmake
# Fails unless the newest entry of the Debian changelog is for VERSION.
file(STRINGS "${CHANGELOG}" first_line LIMIT_COUNT 1)
if(NOT first_line MATCHES "^wendlo \\(([^)]+)\\) ")
    message(FATAL_ERROR "${CHANGELOG} does not start with a \"wendlo (VERSION) …\" entry: ${first_line}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
    message(FATAL_ERROR "${CHANGELOG} is at ${CMAKE_MATCH_1} but the project at ${VERSION}: "
                        "add a changelog entry for ${VERSION} (dch -v ${VERSION})")
endif()
message(STATUS "debian/changelog is at ${VERSION}")
