# The service worker's cache name (cmake -P, with WORKER_SCRIPT, TEMPLATE and SCRATCH): made again from the same
# files it is the same; a file changed in one byte, or another release, makes another, so that browsers take the
# new site instead of keeping the old one.
function(cache_name version out)
  execute_process(COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${TEMPLATE} -DOUTPUT=${SCRATCH}/service-worker.js
                          -DVERSION=${version} -DSITE=${SCRATCH}/site "-DFILES=index.html;korvane2.wasm"
                          -P ${WORKER_SCRIPT}
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "the worker was not written")
  endif()
  file(STRINGS ${SCRATCH}/service-worker.js line REGEX "^const cache = ")
  set(${out} "${line}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${SCRATCH})
file(WRITE ${SCRATCH}/site/index.html "<!doctype html>\n")
file(WRITE ${SCRATCH}/site/korvane2.wasm "program, build 1")
cache_name(1.3.0 first)
cache_name(1.3.0 again)
file(WRITE ${SCRATCH}/site/korvane2.wasm "program, build 2")
cache_name(1.3.0 changed)
cache_name(1.3.1 released)
message(STATUS "${first}")
if(NOT first MATCHES "' 1\\.3\\.0 [0-9a-f]+'")
  message(FATAL_ERROR "the cache is not named by the release and a digest: ${first}")
elseif(NOT again STREQUAL first)
  message(FATAL_ERROR "the same files made another name: ${again}")
elseif(changed STREQUAL first)
  message(FATAL_ERROR "a changed file kept the name: ${changed}")
elseif(released STREQUAL changed)
  message(FATAL_ERROR "another release kept the name: ${released}")
endif()
