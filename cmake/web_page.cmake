# The web page: korvane2 compiled to WebAssembly (korvane2.js, a module whose every instance is a run of the
# program, and korvane2.wasm), the page that runs it in a terminal (index.html, page.js), and a copy of that
# terminal, xterm.js (its ES module build, the smaller), pinned by web/package-lock.json. The site folder holds
# these files and nothing else, ready for any static host; node runs the same korvane2.js over its standard
# streams.
set(KORVANE2_SITE_DIR ${PROJECT_BINARY_DIR}/site CACHE PATH "The folder the web page is built in")
set(web ${PROJECT_SOURCE_DIR}/web)

set_target_properties(korvane2 PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KORVANE2_SITE_DIR})
# Asyncify lets a read wait for the page's keyboard without a thread; the runtime exits with the program, which
# names its host in the script run ahead of it. The program opens no files. korvane2.js defines the function
# korvane2, each call a new instance of the module, started at once; node runs one when it runs the file.
# The host's components, one a file, are joined in this order; each defines what the files after it use (its
# opening comment says what), and korvane2_host.js, last, chooses the page's host or node's.
set(host_scripts ${web}/line_editor.js ${web}/typing.js ${web}/clipboard.js ${web}/page_keys.js
                 ${web}/screen_reader.js ${web}/lap_time_copy.js ${web}/page_host.js ${web}/node_host.js
                 ${web}/korvane2_host.js)
# Of what a page may hand the runtime, it reads only what the host uses (which keeps korvane2.js smaller); the
# program's few small blocks need no more than emscripten's small allocator, and text is decoded by the
# TextDecoder that every browser and node has, without the runtime's own decoder besides. The module is
# optimised for size where it is linked (-Oz, after the build type's level): a page is weighed by the bytes it is
# sent, and the program does a few operations a line. (The sources keep the build type's level, which the
# conversions' tests share; no level changes a figure.)
target_link_options(korvane2 PRIVATE -Oz -sASYNCIFY -sENVIRONMENT=web,node -sEXIT_RUNTIME=1 -sFILESYSTEM=0
                                     -sMALLOC=emmalloc -sTEXTDECODER=2
                                     -sMODULARIZE -sEXPORT_NAME=korvane2
                                     "-sINCOMING_MODULE_JS_API=['instantiateWasm','wasmBinary','onExit']"
                                     "SHELL:--extern-post-js ${web}/run_under_node.js")
foreach(script ${host_scripts})
  target_link_options(korvane2 PRIVATE "SHELL:--pre-js ${script}")
endforeach()
set_property(TARGET korvane2 APPEND PROPERTY LINK_DEPENDS ${host_scripts} ${web}/run_under_node.js)

# The site's own scripts and the terminal's style sheet are served minified by esbuild (Debian: esbuild), which
# keeps the names a script's top level gives (korvane2, the page's other files and its tests look them up) and
# writes for ES2020, which every browser the page runs in has; the sources in web/ are what one reads. korvane2.js
# is minified where it is linked, so that node and the first screen below run the very file the site serves.
find_program(KORVANE2_ESBUILD esbuild REQUIRED)
set(minify ${KORVANE2_ESBUILD} --minify --log-level=warning)
set(minify_js ${minify} --target=es2020)
add_custom_command(TARGET korvane2 POST_BUILD
                   COMMAND ${minify_js} --allow-overwrite $<TARGET_FILE:korvane2> --outfile=$<TARGET_FILE:korvane2>
                   VERBATIM)

# npm installs the pinned terminal into the build folder, exactly as the lock file says.
find_program(NPM npm REQUIRED)
set(npm_dir ${PROJECT_BINARY_DIR}/npm)
file(MAKE_DIRECTORY ${npm_dir})
set(xterm ${npm_dir}/node_modules/@xterm/xterm)
add_custom_command(OUTPUT ${xterm}/lib/xterm.mjs ${xterm}/css/xterm.css ${xterm}/LICENSE
                   COMMAND ${CMAKE_COMMAND} -E copy ${web}/package.json ${web}/package-lock.json ${npm_dir}
                   COMMAND ${NPM} ci --ignore-scripts --no-audit --no-fund --loglevel=error
                   WORKING_DIRECTORY ${npm_dir}
                   DEPENDS ${web}/package.json ${web}/package-lock.json
                   COMMENT "Installing the pinned xterm.js" VERBATIM)
# The terminal's module keeps the name xterm.js, which every host serves as JavaScript (a module must be).
# page.js is written from its components in web/page/, ES modules that esbuild joins into the one script, as
# strict as each module is.
set(page_scripts ${web}/page.js ${web}/page/fit.js ${web}/page/files.js ${web}/page/first_screen.js
                 ${web}/page/messages.js ${web}/page/runs.js ${web}/page/worker_registration.js)
set(site_files ${KORVANE2_SITE_DIR}/page.js
               ${KORVANE2_SITE_DIR}/korvane2.webmanifest ${KORVANE2_SITE_DIR}/xterm.js
               ${KORVANE2_SITE_DIR}/xterm.css ${KORVANE2_SITE_DIR}/xterm-LICENSE.txt)
# Of the terminal's module, its last line names a source map that the package does not hold.
add_custom_command(OUTPUT ${site_files}
                   COMMAND ${CMAKE_COMMAND} -E copy ${web}/korvane2.webmanifest ${KORVANE2_SITE_DIR}
                   COMMAND ${minify_js} --bundle --format=iife "--banner:js='use strict';" ${web}/page.js
                           --outfile=${KORVANE2_SITE_DIR}/page.js
                   COMMAND ${CMAKE_COMMAND} -DINPUT=${xterm}/lib/xterm.mjs -DOUTPUT=${KORVANE2_SITE_DIR}/xterm.js
                           -P ${PROJECT_SOURCE_DIR}/cmake/web_source_map_dropped.cmake
                   COMMAND ${minify} --target=chrome100,firefox115,safari15 ${xterm}/css/xterm.css
                           --outfile=${KORVANE2_SITE_DIR}/xterm.css
                   COMMAND ${CMAKE_COMMAND} -E copy ${xterm}/LICENSE ${KORVANE2_SITE_DIR}/xterm-LICENSE.txt
                   DEPENDS ${page_scripts} ${web}/korvane2.webmanifest ${xterm}/lib/xterm.mjs
                           ${xterm}/css/xterm.css ${xterm}/LICENSE ${PROJECT_SOURCE_DIR}/cmake/web_source_map_dropped.cmake
                   COMMENT "Writing the web page" VERBATIM)

# The page itself, with the program's first screen in it, which it shows while the program loads.
find_program(NODE node REQUIRED)
add_custom_command(OUTPUT ${KORVANE2_SITE_DIR}/index.html
                   COMMAND ${CMAKE_COMMAND} -DNODE=${NODE} -DPROGRAM=$<TARGET_FILE:korvane2>
                           -DTEMPLATE=${web}/index.html -DOUTPUT=${KORVANE2_SITE_DIR}/index.html
                           -P ${PROJECT_SOURCE_DIR}/cmake/web_first_screen.cmake
                   DEPENDS ${web}/index.html ${PROJECT_SOURCE_DIR}/cmake/web_first_screen.cmake korvane2
                   COMMENT "Writing the web page with the program's first screen" VERBATIM)
list(APPEND site_files ${KORVANE2_SITE_DIR}/index.html)

# The icons of the installed page, drawn by a script of ours.
find_package(Python3 COMPONENTS Interpreter REQUIRED)
set(icons ${KORVANE2_SITE_DIR}/icon-192.png ${KORVANE2_SITE_DIR}/icon-512.png)
add_custom_command(OUTPUT ${icons}
                   COMMAND Python3::Interpreter ${web}/draw_icons.py ${KORVANE2_SITE_DIR} 192 512
                   DEPENDS ${web}/draw_icons.py
                   COMMENT "Drawing the web page's icons" VERBATIM)

# The service worker keeps every other file of the site; it is written once they are all there.
set(cached index.html page.js korvane2.js korvane2.wasm korvane2.webmanifest icon-192.png icon-512.png xterm.js
           xterm.css xterm-LICENSE.txt)
list(TRANSFORM cached PREPEND ${KORVANE2_SITE_DIR}/ OUTPUT_VARIABLE cached_paths)
add_custom_command(OUTPUT ${KORVANE2_SITE_DIR}/service-worker.js
                   COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${web}/service-worker.js
                           -DOUTPUT=${PROJECT_BINARY_DIR}/service-worker.js -DVERSION=${PROJECT_VERSION}
                           -DSITE=${KORVANE2_SITE_DIR} "-DFILES=${cached}"
                           -P ${PROJECT_SOURCE_DIR}/cmake/web_worker.cmake
                   COMMAND ${minify_js} ${PROJECT_BINARY_DIR}/service-worker.js
                           --outfile=${KORVANE2_SITE_DIR}/service-worker.js
                   DEPENDS ${web}/service-worker.js ${PROJECT_SOURCE_DIR}/cmake/web_worker.cmake ${cached_paths}
                           korvane2
                   COMMENT "Writing the web page's service worker" VERBATIM)
add_custom_target(web_page ALL DEPENDS ${site_files} ${icons} ${KORVANE2_SITE_DIR}/service-worker.js)
