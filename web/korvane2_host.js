// korvane2's surroundings as a WebAssembly program, built into korvane2.js ahead of the program itself, after the
// hosts it chooses between: on a web page, the page's terminal (web/page_host.js); under node, the process's
// standard streams (web/node_host.js). The program calls them through Module.host (console_web.cpp):
//   write(stream, bytes)  writes all of the bytes, or throws the system's error;
//   read(room)            resolves to the next input, at most room bytes; none at the end of the input;
//   isTerminal()          whether the output is a screen;
//   showOutput()          resolves once what was written has been painted;
//   finish(unread)        the program ends, unread bytes of what it read never taken.
'use strict';

Module.host = typeof window === 'object' ? korvane2PageHost() : korvane2NodeHost();
