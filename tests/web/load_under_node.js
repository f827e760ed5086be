// Run ahead of each test program compiled to WebAssembly: node's fetch cannot take a file path, so the loader is
// handed the program's code, from the .wasm beside the .js.
Module.wasmBinary = require('fs').readFileSync(__filename.replace(/\.js$/, '.wasm'));
