# Writes the site's service worker (cmake -P): web/service-worker.js with the site's files written in, and the
# name of its cache: the release and a digest of those files, so that every build that changes one is a new
# worker to the browsers that keep the site; and each file's own digest, against which the worker checks what it
# is given.
# Variables: TEMPLATE, OUTPUT, VERSION, SITE (the site folder), FILES (the file names in it, ;-separated).
set(digests "")
set(names "")
set(each "")
foreach(file IN LISTS FILES)
  file(SHA256 ${SITE}/${file} digest)
  string(APPEND digests "${digest} ${file}\n")
  string(APPEND names "'${file}', ")
  string(APPEND each "'${file}': '${digest}', ")
endforeach()
string(SHA256 digest "${digests}")
string(SUBSTRING ${digest} 0 16 digest)
string(REGEX REPLACE ", $" "" KORVANE2_CACHED_FILES "${names}")
string(REGEX REPLACE ", $" "" KORVANE2_FILE_DIGESTS "${each}")
set(KORVANE2_CACHE_VERSION "${VERSION} ${digest}")
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
