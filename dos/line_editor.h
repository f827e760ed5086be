// The line editor of KORVANE2.COM: a line typed at the console, edited a key at a time as DOS edits one, for the
// console's platform side (console_dos.cpp), which reads the keyboard through it. The page's line editor
// (web/line_editor.js) is its counterpart in the web page's terminal.
#ifndef KORVANE2_DOS_LINE_EDITOR_H
#define KORVANE2_DOS_LINE_EDITOR_H

#include <cstddef>

namespace dos {

// What read_typed_line returns when the user typed Ctrl-C.
inline constexpr long ctrl_c_typed = -1;

// Gives at most room bytes (room > 0) of the line typed at the console, its CR LF included; once the last line
// has been given whole, waits for the next one, edited key by key. Returns the bytes given, or ctrl_c_typed, the
// keys typed ahead then dropped.
long read_typed_line(char* buffer, std::size_t room);

}  // namespace dos

#endif
