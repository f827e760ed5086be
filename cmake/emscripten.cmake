# Compiling to WebAssembly with emscripten (Debian: emscripten), through the toolchain file that it ships.
find_program(KORVANE2_EMCC emcc REQUIRED)
file(REAL_PATH ${KORVANE2_EMCC} emcc_path)
get_filename_component(emscripten_root ${emcc_path} DIRECTORY)
include(${emscripten_root}/cmake/Modules/Platform/Emscripten.cmake)

# Debian's emcc runs its JavaScript tools with modules (acorn...) from the distribution's shared node folder, which
# a node from elsewhere does not search: name it for every link, here and in the build.
find_file(KORVANE2_ACORN acorn/package.json PATHS /usr/share/nodejs /usr/lib/nodejs NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(KORVANE2_ACORN)
  get_filename_component(node_modules ${KORVANE2_ACORN} DIRECTORY)
  get_filename_component(node_modules ${node_modules} DIRECTORY)
  set(ENV{NODE_PATH} ${node_modules})
  set(CMAKE_C_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${node_modules})
  set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${node_modules})
endif()
