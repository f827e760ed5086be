# The web page: korvane2 compiled to WebAssembly (korvane2.js loads korvane2.wasm), the page that runs it in a
# terminal, and a copy of that terminal, xterm.js, pinned by web/package-lock.json. The site folder holds these
# files and nothing else, ready for any static host; node runs the same korvane2.js over its standard streams.
set(KORVANE2_SITE_DIR ${PROJECT_BINARY_DIR}/site CACHE PATH "The folder the web page is built in")
set(web ${PROJECT_SOURCE_DIR}/web)

set_target_properties(korvane2 PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KORVANE2_SITE_DIR})
# Asyncify lets a read wait for the page's keyboard without a thread; the runtime exits with the program, which
# names its host in the script run ahead of it. The program opens no files.
# The page's line editor and what it tells a screen reader come first: the host builds on them.
set(host_scripts ${web}/line_editor.js ${web}/screen_reader.js ${web}/korvane2_host.js)
target_link_options(korvane2 PRIVATE -sASYNCIFY -sENVIRONMENT=web,node -sEXIT_RUNTIME=1 -sFILESYSTEM=0)
foreach(script ${host_scripts})
  target_link_options(korvane2 PRIVATE "SHELL:--pre-js ${script}")
endforeach()
set_property(TARGET korvane2 APPEND PROPERTY LINK_DEPENDS ${host_scripts})

# npm installs the pinned terminal into the build folder, exactly as the lock file says.
find_program(NPM npm REQUIRED)
set(npm_dir ${PROJECT_BINARY_DIR}/npm)
file(MAKE_DIRECTORY ${npm_dir})
set(xterm ${npm_dir}/node_modules/@xterm/xterm)
add_custom_command(OUTPUT ${xterm}/lib/xterm.js ${xterm}/css/xterm.css ${xterm}/LICENSE
                   COMMAND ${CMAKE_COMMAND} -E copy ${web}/package.json ${web}/package-lock.json ${npm_dir}
                   COMMAND ${NPM} ci --ignore-scripts --no-audit --no-fund --loglevel=error
                   WORKING_DIRECTORY ${npm_dir}
                   DEPENDS ${web}/package.json ${web}/package-lock.json
                   COMMENT "Installing the pinned xterm.js" VERBATIM)
set(site_files ${KORVANE2_SITE_DIR}/index.html ${KORVANE2_SITE_DIR}/xterm.js ${KORVANE2_SITE_DIR}/xterm.css
               ${KORVANE2_SITE_DIR}/xterm-LICENSE.txt)
add_custom_command(OUTPUT ${site_files}
                   COMMAND ${CMAKE_COMMAND} -E copy ${web}/index.html ${KORVANE2_SITE_DIR}/index.html
                   COMMAND ${CMAKE_COMMAND} -E copy ${xterm}/lib/xterm.js ${KORVANE2_SITE_DIR}/xterm.js
                   COMMAND ${CMAKE_COMMAND} -E copy ${xterm}/css/xterm.css ${KORVANE2_SITE_DIR}/xterm.css
                   COMMAND ${CMAKE_COMMAND} -E copy ${xterm}/LICENSE ${KORVANE2_SITE_DIR}/xterm-LICENSE.txt
                   DEPENDS ${web}/index.html ${xterm}/lib/xterm.js ${xterm}/css/xterm.css ${xterm}/LICENSE
                   COMMENT "Writing the web page" VERBATIM)
add_custom_target(web_page ALL DEPENDS ${site_files})
