// The pipe harness of run_program.h for KORVANE2.COM: each run one DOSBox, the input in a file redirected to
// the program's standard input and its standard output redirected to a file, as a DOS user pipes a program.
//
// DOS text has CR LF line ends: the harness checks that every newline came so, and gives the test the output
// with plain newlines, so that the shared dialogue tables hold byte for byte. Every run also checks what a DOS
// program must never do here: write an escape sequence, or take over Ctrl-C or Ctrl-Break.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "dosbox_run.h"
#include "run_program.h"

const char* korvane2_path() { return KORVANE2_COM_PATH; }

Outcome run_korvane2(std::string_view input, Stream in, Stream out, const std::vector<std::string>& arguments) {
    Outcome outcome;
    std::string text(input);
    off_t start = 0;
    if (in.kind == Stream::shared) {  // the file's content from its offset on is the input, and the offset is shared
        start = lseek(in.fd, 0, SEEK_CUR);
        char buffer[65536];
        for (ssize_t n; (n = read(in.fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    } else if (in.kind != Stream::piped || out.kind != Stream::piped) {
        ADD_FAILURE() << "the DOS harness redirects the standard streams to files, and sets up nothing else";
        return outcome;
    }
    DosOptions options;
    for (const std::string& argument : arguments) options.arguments += " \"" + argument + "\"";  // none holds a quote
    const DosOutcome run = run_in_dosbox(text, options);
    outcome.out = plain_newlines(run.out, "standard output");
    outcome.err = plain_newlines(run.err, "standard error");
    outcome.status = run.status;
    EXPECT_EQ(run.ending, 0) << "the program did not end through its exit";
    EXPECT_EQ(run.escapes, 0) << "escape sequences were written";
    EXPECT_EQ(run.break_handlers, 0) << "the program took over Ctrl-C or Ctrl-Break";
    if (in.kind == Stream::shared) lseek(in.fd, start + run.input_offset, SEEK_SET);
    return outcome;
}
