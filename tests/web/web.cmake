# The tests of the web build: the conversions compiled to WebAssembly and run under node (through
# CMAKE_CROSSCOMPILING_EMULATOR); the piped dialogue through `node korvane2.js`, by the POSIX harness built
# natively, and the same on a pseudo-terminal; the page itself in headless chromium; the site's files, and the
# name of the cache its service worker keeps them in.

# Every test program loads its code from beside it under node (see load_under_node.js). The tests' own code is
# optimised lightly, the console's as the program ships it: emscripten's full optimisation of GoogleTest would
# take most of the web build's time.
set(load_under_node ${CMAKE_CURRENT_SOURCE_DIR}/web/load_under_node.js)
function(korvane2_node_test_program target)
  target_compile_options(${target} PRIVATE -O1)
  target_link_options(${target} PRIVATE -O1 "SHELL:--pre-js ${load_under_node}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${load_under_node})
endfunction()
target_compile_options(gtest PRIVATE -O1)
target_compile_options(gtest_main PRIVATE -O1)

# The conversions' unit tests and oracles, and the output conversion on every 4099th float against its oracle
# on this build's own C library.
add_executable(korvane2_conversion_tests conversions/console_format_test.cpp conversions/console_format_oracle_test.cpp
                                         conversions/console_scan_test.cpp conversions/console_scan_oracle_test.cpp)
target_link_libraries(korvane2_conversion_tests PRIVATE console GTest::gtest GTest::gtest_main)
target_include_directories(korvane2_conversion_tests PRIVATE ${test_include_dirs})
korvane2_node_test_program(korvane2_conversion_tests)
add_test(NAME Web.Conversions COMMAND korvane2_conversion_tests)

add_executable(exhaustive_fixed3 conversions/exhaustive_fixed3.cpp)
target_link_libraries(exhaustive_fixed3 PRIVATE console)
target_include_directories(exhaustive_fixed3 PRIVATE ${test_include_dirs})
korvane2_node_test_program(exhaustive_fixed3)
add_test(NAME Web.Fixed3OnEvery4099thFloat COMMAND exhaustive_fixed3 --stride 4099)
set_tests_properties(Web.Conversions Web.Fixed3OnEvery4099thFloat PROPERTIES TIMEOUT 600)

# The native tests, built by the host's compiler as a project of their own once the page is built, lightly
# optimised: fully, they take twice as long to compile, and without, the harness makes the huge lines slowly.
include(ExternalProject)
ExternalProject_Add(web_native_tests
                    SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/web/native
                    BINARY_DIR ${CMAKE_CURRENT_BINARY_DIR}/native
                    CMAKE_ARGS -DCMAKE_CXX_FLAGS=-O1 -DKORVANE2_SITE_DIR=${KORVANE2_SITE_DIR}
                               -DKORVANE2_VERSION=${PROJECT_VERSION}
                    INSTALL_COMMAND ""
                    BUILD_ALWAYS ON
                    DEPENDS korvane2 web_page)
set(native ${CMAKE_CURRENT_BINARY_DIR}/native)
# The piped dialogue through node, in two shards that run side by side.
foreach(shard 0 1)
  add_test(NAME Web.PipedThroughNode${shard} COMMAND ${native}/korvane2_node_tests)
  set_tests_properties(Web.PipedThroughNode${shard} PROPERTIES
                       ENVIRONMENT "GTEST_TOTAL_SHARDS=2;GTEST_SHARD_INDEX=${shard}" TIMEOUT 900)
endforeach()
add_test(NAME Web.NodeOnATerminal COMMAND ${native}/korvane2_node_terminal_tests)
add_test(NAME Web.Page COMMAND ${native}/korvane2_page_tests)
set_tests_properties(Web.Page PROPERTIES TIMEOUT 600)
add_test(NAME Web.PageVisits COMMAND ${native}/korvane2_page_visit_tests)
set_tests_properties(Web.PageVisits PROPERTIES TIMEOUT 600)
add_test(NAME Web.PageKeyboard COMMAND ${native}/korvane2_page_keyboard_tests)
set_tests_properties(Web.PageKeyboard PROPERTIES TIMEOUT 600)
# The same page tests in Firefox ESR and in WebKitGTK, but those that need chromium's DevTools (each says why).
foreach(engine Firefox WebKit)
  string(TOLOWER ${engine} name)
  add_test(NAME Web.Page.${engine} COMMAND ${native}/korvane2_page_tests)
  add_test(NAME Web.PageVisits.${engine} COMMAND ${native}/korvane2_page_visit_tests)
  # One such browser at a time, each with its own display: side by side on two cores, they starve each other.
  set_tests_properties(Web.Page.${engine} Web.PageVisits.${engine} PROPERTIES
                       ENVIRONMENT KORVANE2_PAGE_ENGINE=${name} TIMEOUT 600 RESOURCE_LOCK webdriver_browser)
endforeach()

# The worker's cache name, made by the build's own script from a small site of the test's, changed or not.
add_test(NAME Web.WorkerCacheIsNamedByTheReleaseAndTheFilesContents
         COMMAND ${CMAKE_COMMAND} -DWORKER_SCRIPT=${PROJECT_SOURCE_DIR}/cmake/web_worker.cmake
                 -DTEMPLATE=${PROJECT_SOURCE_DIR}/web/service-worker.js
                 -DSCRATCH=${CMAKE_CURRENT_BINARY_DIR}/worker-cache
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/web/worker_cache_name.cmake)
add_test(NAME Web.SiteHoldsThePageAlone
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/web/site_holds_the_page_alone.sh ${KORVANE2_SITE_DIR}
                 ${PROJECT_BINARY_DIR}/npm/node_modules/@xterm/xterm ${PROJECT_SOURCE_DIR}/README.md)
