// HARNESS.COM: runs KORVANE2.COM under DOS as a test needs it, built like the program itself. It starts the
// program with its own standard input and output (as the batch file redirects them), the standard error sent
// to ERR.TXT, and records what the program does:
//
// - STATUS.TXT: the program's exit status and how it ended, the escape bytes it wrote to handles 1 and 2, the
//   Ctrl-C and Ctrl-Break handlers it installed, the offset it left in the standard input, and the memory it got;
// - with S on its command line, SCREENS.DAT: the text screen, characters and attributes, with the cursor,
//   at every read the program makes of its standard input, which is served a line at a time as a keyboard
//   would; the last screen shown during the pause before the end (the timer tick copies it); and the screen it
//   leaves. Before the program starts, the screen is filled with '#' in yellow on blue, so that a cell no clear
//   touched shows; with L as well, the screen is first put into VGA's 50-row text mode;
// - with R, the standard output is a file opened for reading only, so that every write fails; with F, every
//   write to the standard output writes nothing, as on a full disk; with I, the standard input is closed; with
//   M, the program gets a block of only about 20 KB of memory, with N about 32 KB (DOSBox must give out no
//   upper memory); with P and four hexadecimal digits, exactly that many paragraphs are left for the program and
//   its environment's copy, right below 64 KiB of the harness's, which is checked afterwards to be untouched.
//
// - with K as well, the standard input is the console (the batch file redirects none), and the keys the program
//   reads through DOS's function 08h come from KEYS.TXT, one at a time into the BIOS's keyboard buffer, as typed
//   (03h as Ctrl-C, 2E03h), each once the buffer is empty; a 0 byte there and the byte after it are one extended
//   key (an arrow, a function key), typed as the keyboard gives it, character 0 and that scan code (Ctrl-Break
//   0000h, the extended key of scan code 0). The keys after a Ctrl-C or a Ctrl-Break are typed right behind it,
//   as keys typed ahead. A screen is recorded before each key, and a program that asks for one after the last
//   gets a Ctrl-C;
// - with C, a Ctrl-C goes into the keyboard buffer 5 timer ticks after the last input given, as if typed during
//   the pause before the end; with D, 9 ticks after the program's start, as if typed during a long run; with B
//   as well, the key is Ctrl-Break's (0000h, as the BIOS gives it) instead;
// - with W, the harness appends the BIOS's count of ticks to TICKS.TXT and ends, running no program, for the
//   batch file to time a command of its own between two such runs;
// - with A, ANSI's colour is set to yellow on blue (ESC[1;33;44m, through DOS) before the program starts;
// - with V, the program's question of DOS's version (function 30h) is answered as DOS 1 answers it, AL 0, and its
//   calls of the functions that DOS 1 lacks (2Fh on, but for that question) are counted. (DOSBox's own VER SET
//   would stop the harness itself, which starts as the program does.)
//
// STATUS.TXT also gives timer ticks (18.2 a second): from the program's start to its end, from the last input
// given to the end, from the Ctrl-C given to the end, and with T the TYPE's; the keys left in the keyboard buffer; with
// S, the beeps the program gave through the video BIOS (a BEL by its teletype, as DOS beeps) and the ticks between its
// last two clears of the screen (those that the banner stands between); and, when the standard output is the console,
// the colour in which DOS writes a character after the program has ended.
//
// The memory the program gets is filled with a pattern before it starts (DOSBox's would be zeros), so that data
// the program leaves uninitialised shows.
//
// The harness's command line is its letters, each a mode, P with its four digits, which are its argument and no
// mode; what follows a ':' is the program's.
//
// A record of SCREENS.DAT: its kind ('R' a read, 'P' the pause, 'E' the end), the cursor's column and row, the
// columns and rows, the beeps so far (their count's low byte), two bytes of nothing, then every cell as a
// character and an attribute, row by row.
#include <cstdint>

#include "dos/bios.h"
#include "dos/dos.h"
#include "dos/freestanding.h"

namespace {

// The text mode's size, as the BIOS data area gives it when the program starts: at most 80x50.
std::uint16_t columns = 80, rows = 25, screen_bytes = 4000;
constexpr std::uint16_t largest_screen = 80 * 50 * 2;
constexpr std::uint16_t text_screen = 0xB800;

std::uint16_t create(const char* name) {
    dos::Registers r;
    r.ax = 0x3C00;
    r.cx = 0;
    r.dx = dos::offset_of(name);
    return dos::int21(r) ? 0xFFFF : r.ax;
}

std::uint16_t open_for_reading(const char* name) {
    dos::Registers r;
    r.ax = 0x3D00;
    r.dx = dos::offset_of(name);
    return dos::int21(r) ? 0xFFFF : r.ax;
}

void close(std::uint16_t handle) {
    dos::Registers r;
    r.ax = 0x3E00;
    r.bx = handle;
    dos::int21(r);
}

// The size of the largest free block of memory, in paragraphs (function 48h asked for more than there is).
std::uint16_t largest_free_block() {
    dos::Registers r;
    r.ax = 0x4800;
    r.bx = 0xFFFF;
    dos::int21(r);
    return r.bx;
}

// A block of memory of that many paragraphs: its segment, or 0 when there is none so large.
std::uint16_t allocate(std::uint16_t paragraphs) {
    dos::Registers r;
    r.ax = 0x4800;
    r.bx = paragraphs;
    return dos::int21(r) ? 0 : r.ax;
}

// Makes `to` a second handle of the file that `from` names (function 46h).
void duplicate_onto(std::uint16_t from, std::uint16_t to) {
    dos::Registers r;
    r.ax = 0x4600;
    r.bx = from;
    r.cx = to;
    dos::int21(r);
}

void write_all(std::uint16_t handle, const void* bytes, std::uint16_t length) {
    std::uint16_t error;
    dos::write(handle, static_cast<const char*>(bytes), length, &error);
}

std::uint16_t code_segment() {
    std::uint16_t cs;
    __asm__("movw %%cs, %0" : "=r"(cs));
    return cs;
}

void copy_from_far(std::uint16_t segment, std::uint16_t offset, void* to, std::uint16_t length) {
    std::uint16_t destination = dos::offset_of(to);
    __asm__ __volatile__("pushw %%ds\n\tmovw %3, %%ds\n\tcld\n\trep movsb\n\tpopw %%ds"
                         : "+S"(offset), "+D"(destination), "+c"(length)
                         : "r"(segment)
                         : "memory");
}

void fill_far(std::uint16_t segment, std::uint16_t word, std::uint16_t count) {
    std::uint16_t destination = 0;
    __asm__ __volatile__("pushw %%es\n\tmovw %3, %%es\n\tcld\n\trep stosw\n\tpopw %%es"
                         : "+D"(destination), "+c"(count), "+a"(word)
                         : "r"(segment)
                         : "memory");
}

void get_vector(std::uint8_t number, std::uint16_t* offset, std::uint16_t* segment) {
    std::uint16_t ax = static_cast<std::uint16_t>(0x3500 | number), bx, es;
    __asm__ __volatile__("pushw %%es\n\tint $0x21\n\tmovw %%es, %2\n\tpopw %%es"
                         : "+a"(ax), "=b"(bx), "=r"(es)
                         :
                         : "memory");
    *offset = bx;
    *segment = es;
}

void set_vector(std::uint8_t number, std::uint16_t offset, std::uint16_t segment) {
    std::uint16_t ax = static_cast<std::uint16_t>(0x2500 | number);
    __asm__ __volatile__("pushw %%ds\n\tmovw %2, %%ds\n\tint $0x21\n\tpopw %%ds"
                         : "+a"(ax), "+d"(offset)
                         : "r"(segment)
                         : "memory");
}

}  // namespace

// Shared with the interrupt handlers below, by these names.
extern "C" {
// The handlers' saved vectors, offset then segment.
std::uint16_t old21[2];
std::uint16_t old1c[2];
std::uint16_t old10[2];
// Set while the harness itself calls DOS from inside its handler: those calls go straight to DOS.
std::uint8_t harness_busy = 0;
// The memory the program got, in paragraphs from its PSP: seen at its first call of DOS, whose DS is its PSP.
std::uint16_t program_paragraphs = 0, program_segment = 0;
std::uint8_t serve_lines = 0;  // S: reads of handle 0 are served a line at a time, with a screen recorded
std::uint8_t disk_full = 0;    // F
std::uint16_t escapes = 0;
std::uint8_t dos_1 = 0;  // V
std::uint16_t dos_2_calls = 0;
std::uint16_t break_handlers = 0;
// The read being served: the caller's stack, buffer and count, and how many bytes it gets.
std::uint16_t caller_ss, caller_sp, caller_ds, caller_dx, caller_cx, served;
char line_buffer[1024];
std::uint8_t hook_stack[2048];
// The pause's screen, copied by the timer tick whenever the screen is not blank, with the cursor of the page
// shown, at that offset of the BIOS data area.
std::uint8_t pause_screen[largest_screen];
std::uint16_t pause_cells = 2000;
std::uint16_t pause_cursor, cursor_offset;
std::uint8_t pause_seen = 0;
// The EXEC call: the program, its parameter block, and the harness's stack, which DOS does not keep.
char program_name[] = "KORVANE2.COM";
std::uint16_t exec_block[7];
char child_tail[128] = {0, 0x0D};  // a length, the text, a CR
std::uint16_t exec_ss, exec_sp, exec_error;

// K, C and D: the keys, the ticks of the last input and of the Ctrl-C given; with C or D, the ticks still to come
// before the Ctrl-C is typed, counted down by the timer tick from the tick it was armed at (the last input, or the
// program's start), and the key it is: Ctrl-C's, or with B Ctrl-Break's.
std::uint8_t serve_keys = 0, keys_ran_out = 0;
std::uint8_t ctrl_c_in_pause = 0, ctrl_c_in_run = 0, ctrl_c_given = 0, input_given = 0;
std::uint8_t ctrl_c_armed = 0, ticks_to_ctrl_c = 0, ctrl_c_after_ticks = 0;
std::uint32_t input_tick = 0, armed_tick = 0, ctrl_c_tick = 0;
std::uint16_t interruption_key = 0x2E03;
constexpr std::uint8_t ticks_after_the_last_input = 5, ticks_after_the_start = 9;
// With S: the BELs written by the video BIOS's teletype, and the clears (the screen blanked by a scroll), with the
// BIOS's count of ticks, at that offset of its data area, at the last two.
std::uint16_t bells = 0, clears = 0;
std::uint32_t clear_tick_before_last = 0, last_clear_tick = 0;
std::uint16_t ticks_at = bios::data::ticks;

std::uint16_t serve_read();
void serve_key();
std::uint16_t exec_program();
void hook21();
void hook1c();
void hook10();
}

namespace {

std::uint16_t screens = 0xFFFF;  // the handle of SCREENS.DAT
bool fifty_rows = false;
std::uint16_t memory_left = 0;  // paragraphs, with M, N or P
bool exact_memory = false;      // P

void record_screen(char kind, const std::uint8_t* cells, std::uint16_t cursor) {
    const std::uint8_t header[8] = {static_cast<std::uint8_t>(kind),
                                    static_cast<std::uint8_t>(cursor & 0xFF),
                                    static_cast<std::uint8_t>(cursor >> 8),
                                    static_cast<std::uint8_t>(columns),
                                    static_cast<std::uint8_t>(rows),
                                    static_cast<std::uint8_t>(bells),
                                    0,
                                    0};
    write_all(screens, header, sizeof header);
    write_all(screens, cells, screen_bytes);
}

std::uint8_t screen_now[largest_screen];

void record_screen_now(char kind) {
    copy_from_far(text_screen, bios::page_start(), screen_now, screen_bytes);
    record_screen(kind, screen_now, bios::cursor());
}

}  // namespace

namespace {

char keys[1024];
std::uint16_t key_count = 0, next_key = 0;

void load_keys() {
    const std::uint16_t file = open_for_reading("KEYS.TXT");
    if (file == 0xFFFF) dos::terminate(2);
    std::uint16_t error;
    const long n = dos::read(file, keys, sizeof keys, &error);
    key_count = n > 0 ? static_cast<std::uint16_t>(n) : 0;
    close(file);
}

// The key as the keyboard's BIOS gives it: its scan code, then its character. An extended key is a 0 and its scan
// code in KEYS.TXT.
std::uint16_t next_key_code() {
    const char key = keys[next_key++];
    if (key == 0 && next_key < key_count)
        return static_cast<std::uint16_t>(static_cast<std::uint8_t>(keys[next_key++]) << 8);
    switch (key) {
        case 0x03:
            return 0x2E03;
        case 0x08:
            return 0x0E08;
        case 0x0D:
            return 0x1C0D;
        case 0x1B:
            return 0x011B;
        default:
            return static_cast<std::uint8_t>(key);
    }
}

// The Ctrl-C to be typed that many ticks from now, counted from this tick on.
void arm_ctrl_c(std::uint8_t ticks) {
    __asm__ __volatile__("cli");
    armed_tick = bios::ticks();
    ctrl_c_after_ticks = ticks;
    ticks_to_ctrl_c = ticks;
    ctrl_c_armed = 1;
    __asm__ __volatile__("sti");
}

void note_input_given() {
    input_tick = bios::ticks();
    input_given = 1;
    if (ctrl_c_in_pause) arm_ctrl_c(ticks_after_the_last_input);
}

}  // namespace

// A key read by the program (function 08h), when the keyboard buffer is empty: the screen as it waits, then the
// next key of KEYS.TXT into the buffer, where DOS then finds it; a Ctrl-C or a Ctrl-Break (an extended key of
// scan code 0) with the keys after it right behind, as many as the buffer holds, as keys typed ahead. With none
// left, a Ctrl-C, as a user would end a program that waits for more; after that the program waits, until the
// deadline.
void serve_key() {
    if (bios::keys_waiting()) return;
    if (next_key == key_count) {  // a Ctrl-C, once, to end a program that waits for more
        if (!keys_ran_out) bios::type_key(0x2E03);
        keys_ran_out = 1;
        return;
    }
    record_screen_now('R');
    const std::uint16_t key = next_key_code();
    bios::type_key(key);
    note_input_given();
    if (key == 0x2E03 || key == 0x0000) {
        ctrl_c_tick = input_tick;
        ctrl_c_given = 1;
        while (next_key < key_count && bios::type_key(next_key_code())) {
        }
    }
}

namespace {

// The colour of a character that DOS writes at the cursor once the program has ended, when the standard output is
// the console; 256 when it is not.
int colour_of_next_write() {
    const std::uint16_t info = dos::device_information(dos::standard_output);
    if ((info & dos::is_device) == 0 || (info & dos::console_output) == 0) return 256;
    const std::uint16_t at = bios::cursor();
    const auto cell =
        static_cast<std::uint16_t>(bios::page_start() + 2 * ((at >> 8) * bios::columns() + (at & 0xFF)) + 1);
    write_all(dos::standard_output, "x", 1);
    std::uint8_t colour;
    copy_from_far(text_screen, cell, &colour, 1);
    return colour;
}

}  // namespace

// A read of handle 0 by the program: the screen as it waits, then one line of the input, a byte at a time.
std::uint16_t serve_read() {
    note_input_given();
    record_screen_now('R');
    std::uint16_t n = 0;
    while (n < caller_cx && n < sizeof line_buffer) {
        std::uint16_t error;
        if (dos::read(dos::standard_input, line_buffer + n, 1, &error) != 1) break;
        if (line_buffer[n++] == '\n') break;
    }
    return n;
}

namespace {

// Fills the memory the program will get with a pattern, so that data the program leaves uninitialised is not
// DOSBox's zeros: the largest free block, which EXEC gives a .COM, up to the 64 KiB of its segment. Two words of
// it are the float 48.56, a speed the dialogue would take for one typed before.
constexpr std::uint16_t dirt = 0x4242;

// Frees a block of memory (function 49h, the block at ES).
void release(std::uint16_t block) {
    std::uint16_t ax = 0x4900;
    __asm__ __volatile__("pushw %%es\n\tmovw %1, %%es\n\tint $0x21\n\tpopw %%es"
                         : "+a"(ax)
                         : "r"(block)
                         : "memory", "cc");
}

void dirty_free_memory() {
    const std::uint16_t largest = largest_free_block();
    const std::uint16_t block = allocate(largest);
    if (block == 0) return;
    fill_far(block, dirt, static_cast<std::uint16_t>((largest < 0x1000 ? largest : 0x1000) * 8));
    release(block);
}

// With P: 64 KiB of the harness's right above the program's block, dirty, to see whether the program writes
// past the end of its memory (a stack above it would).
std::uint16_t guard = 0;
constexpr std::uint16_t guard_paragraphs = 0x1000;

// Leaves exactly `paragraphs` free, in one block below the guard.
void leave_free_below_a_guard(std::uint16_t paragraphs) {
    // Each allocation splits the free block, whose next part needs a paragraph for its header.
    allocate(static_cast<std::uint16_t>(largest_free_block() - paragraphs - guard_paragraphs - 2));
    const std::uint16_t hold = allocate(paragraphs);
    guard = allocate(largest_free_block());
    fill_far(guard, dirt, guard_paragraphs * 8);
    release(hold);
}

// DOSBox starts a .COM with its stack at FFFEh whatever memory it got, and leaves a word of 0 there as its return
// address and two more words of its own below it: they change even when the program's first instruction moves the
// stack into the memory it has (tried). Those three words aside, nothing past the program's memory may change.
bool guard_untouched() {
    const std::uint32_t first_stack_words = std::uint32_t{program_segment} * 16 + 0xFFFA - std::uint32_t{guard} * 16;
    std::uint16_t words[256];
    for (std::uint32_t offset = 0; offset < std::uint32_t{guard_paragraphs} * 16; offset += sizeof words) {
        copy_from_far(static_cast<std::uint16_t>(guard + (offset >> 4)), 0, words, sizeof words);
        for (std::uint16_t i = 0; i < sizeof words / 2; ++i) {
            const std::uint32_t at = offset + 2 * i;
            if (words[i] != dirt && (at < first_stack_words || at > first_stack_words + 4)) return false;
        }
    }
    return true;
}

}  // namespace

namespace {

// The harness's command line, in its own PSP: a length, then the text.
const char* const command_tail = reinterpret_cast<const char*>(0x80);

// The rest of the command line, after a ':', becomes the program's.
void give_the_program(const char* rest, int length) {
    child_tail[0] = static_cast<char>(length);
    freestanding::copy(child_tail + 1, rest, static_cast<std::size_t>(length));
    child_tail[1 + length] = 0x0D;
}

// P's four hexadecimal digits, from the command line after the P at `at`; returns where the last one is.
int take_memory_left(int at) {
    memory_left = 0;
    for (int digit = 0; digit < 4 && at < command_tail[0]; ++digit) {
        const char c = command_tail[++at];
        memory_left = static_cast<std::uint16_t>(memory_left * 16 + (c <= '9' ? c - '0' : c - 'A' + 10));
    }
    exact_memory = true;
    return at;
}

// R: the standard output a file open for reading only.
void output_to_a_read_only_file() {
    close(create("READONLY.TXT"));
    const std::uint16_t read_only = open_for_reading("READONLY.TXT");
    duplicate_onto(read_only, dos::standard_output);
    close(read_only);
}

// A: ANSI's colour yellow on blue, set through DOS.
void set_ansi_colour() {
    constexpr char yellow_on_blue[] = "\x1b[1;33;44m";
    write_all(dos::standard_output, yellow_on_blue, sizeof yellow_on_blue - 1);
}

// W: the BIOS's count of ticks now, a line appended to TICKS.TXT, and no program run: the batch file times a
// command of its own between two of these.
[[noreturn]] void note_the_tick() {
    dos::Registers open;  // function 3D01h: opened for writing, else created
    open.ax = 0x3D01;
    open.dx = dos::offset_of("TICKS.TXT");
    const std::uint16_t file = dos::int21(open) ? create("TICKS.TXT") : open.ax;
    dos::Registers to_the_end;  // function 4202h
    to_the_end.ax = 0x4202;
    to_the_end.bx = file;
    dos::int21(to_the_end);
    char line[16];
    char* end = dos::put_text("\r\n", dos::put_number(bios::ticks(), line));
    write_all(file, line, static_cast<std::uint16_t>(end - line));
    close(file);
    dos::terminate(0);
}

// A letter of the command line, with no argument of its own.
void take_mode(char letter) {
    switch (letter) {
        case 'S':
            serve_lines = 1;
            break;
        case 'L':
            fifty_rows = true;
            break;
        case 'I':
            close(dos::standard_input);
            break;
        case 'M':
            memory_left = 0x500;
            break;
        case 'N':
            memory_left = 0x800;
            break;
        case 'F':
            disk_full = 1;
            break;
        case 'K':
            serve_keys = 1;
            break;
        case 'C':
            ctrl_c_in_pause = 1;
            break;
        case 'D':
            ctrl_c_in_run = 1;
            break;
        case 'B':
            interruption_key = 0x0000;
            break;
        case 'W':
            note_the_tick();
        case 'A':
            set_ansi_colour();
            break;
        case 'R':
            output_to_a_read_only_file();
            break;
        case 'V':
            dos_1 = 1;
            break;
        default:  // a blank between the letters
            break;
    }
}

void read_command_line() {
    for (int i = 1; i <= command_tail[0]; ++i) {
        if (command_tail[i] == ':') {
            give_the_program(command_tail + i + 1, command_tail[0] - i);
            return;
        }
        if (command_tail[i] == 'P') {  // its four digits are taken here: none of them is read as a mode
            i = take_memory_left(i);
        } else {
            take_mode(command_tail[i]);
        }
    }
}

void standard_error_to_err_txt() {
    const std::uint16_t err = create("ERR.TXT");
    duplicate_onto(err, dos::standard_error);
    close(err);
}

// Keeps 64 KiB of the memory DOS gave the harness, and gives the rest to the program, or as much as M, N or P say.
void leave_memory_for_the_program() {
    dos::Registers shrink;
    shrink.ax = 0x4A00;
    shrink.bx = 0x1000;
    dos::int21(shrink);
    if (exact_memory) {
        leave_free_below_a_guard(memory_left);
    } else if (memory_left != 0) {  // take all the free memory but that much, which the program then gets
        allocate(static_cast<std::uint16_t>(largest_free_block() - memory_left));
    }
}

void hook_the_timer_tick() {
    get_vector(0x1C, &old1c[0], &old1c[1]);
    set_vector(0x1C, dos::offset_of(reinterpret_cast<const void*>(&hook1c)), code_segment());
}

// S: SCREENS.DAT created, the text mode's size taken (VGA's 50 rows first, with L), the screen filled with '#' in
// yellow on blue, and the timer tick and the video BIOS hooked.
void prepare_the_screen() {
    screens = create("SCREENS.DAT");
    if (fifty_rows) {
        dos::Registers font;  // the 8x8 font: 50 rows of 80 columns on VGA
        font.ax = 0x1112;
        bios::int10(font);
    }
    columns = bios::columns();
    rows = static_cast<std::uint16_t>(bios::last_row() + 1);
    cursor_offset = bios::cursor_offset();
    if (columns * rows * 2 > largest_screen) dos::terminate(2);
    screen_bytes = static_cast<std::uint16_t>(columns * rows * 2);
    pause_cells = static_cast<std::uint16_t>(columns * rows);
    fill_far(text_screen, 0x1E00 | '#', pause_cells);
    hook_the_timer_tick();
    get_vector(0x10, &old10[0], &old10[1]);
    set_vector(0x10, dos::offset_of(reinterpret_cast<const void*>(&hook10)), code_segment());
}

// S: the video BIOS's hook given back, and the last screens recorded: the pause's, if one was seen, and the end's.
void record_the_last_screens() {
    set_vector(0x10, old10[0], old10[1]);
    if (pause_seen) record_screen('P', pause_screen, pause_cursor);
    record_screen_now('E');
}

// EXEC of the program with the harness's environment, its command tail and the harness's two file control blocks,
// on memory filled with a pattern. Returns DOS's error, 0 when the program ran.
std::uint16_t run_the_program() {
    const std::uint16_t cs = code_segment();
    exec_block[0] = 0;  // the harness's environment
    exec_block[1] = dos::offset_of(child_tail);
    exec_block[2] = cs;
    exec_block[3] = 0x5C;  // the harness's two file control blocks
    exec_block[4] = cs;
    exec_block[5] = 0x6C;
    exec_block[6] = cs;
    dirty_free_memory();
    return exec_program();
}

// What the harness saw, taken right after the program's end.
struct Seen {
    std::uint16_t exec_error;
    std::uint32_t start_tick, end_tick;
    bool keys_left;
    int next_colour;
};

// STATUS.TXT, one line of names and numbers.
void write_status(const Seen& seen) {
    dos::Registers status;  // function 4Dh: the program's status in AL, how it ended in AH (0 normally)
    status.ax = 0x4D00;
    dos::int21(status);
    dos::Registers where;  // the standard input's offset, which the harness shares with the program
    where.ax = 0x4201;
    where.bx = dos::standard_input;
    const bool seekable = !dos::int21(where);

    char line[400];  // the 17 names, 244 characters with the blanks and the line end, and 10 digits a number
    char* end = dos::put_text("exec ", line);
    end = dos::put_number(seen.exec_error, end);
    end = dos::put_number(status.ax & 0xFF, dos::put_text(" status ", end));
    end = dos::put_number(status.ax >> 8, dos::put_text(" ending ", end));
    end = dos::put_number(escapes, dos::put_text(" escapes ", end));
    end = dos::put_number(break_handlers, dos::put_text(" break_handlers ", end));
    end = dos::put_number(seekable ? (std::uint32_t{where.dx} << 16) | where.ax : 0,
                          dos::put_text(" input_offset ", end));
    end = dos::put_number(input_given ? seen.end_tick - input_tick : 0xFFFF, dos::put_text(" after_input_ticks ", end));
    end = dos::put_number(ctrl_c_given ? seen.end_tick - ctrl_c_tick : 0xFFFF,
                          dos::put_text(" after_ctrl_c_ticks ", end));
    end = dos::put_number(bells, dos::put_text(" bells ", end));
    end = dos::put_number(clears >= 2 ? last_clear_tick - clear_tick_before_last : 0xFFFF,
                          dos::put_text(" between_the_last_clears_ticks ", end));
    end = dos::put_number(keys_ran_out, dos::put_text(" keys_ran_out ", end));
    end = dos::put_number(seen.keys_left, dos::put_text(" keys_left ", end));
    end = dos::put_number(static_cast<std::uint32_t>(seen.next_colour), dos::put_text(" next_colour ", end));
    end = dos::put_number(program_paragraphs, dos::put_text(" memory ", end));
    end = dos::put_number(seen.end_tick - seen.start_tick, dos::put_text(" run_ticks ", end));
    end = dos::put_number(dos_2_calls, dos::put_text(" dos_2_calls ", end));
    if (exact_memory) end = dos::put_number(guard_untouched(), dos::put_text(" guard_untouched ", end));
    end = dos::put_text("\r\n", end);
    const std::uint16_t file = create("STATUS.TXT");
    write_all(file, line, static_cast<std::uint16_t>(end - line));
    close(file);
}

}  // namespace

int main() {
    read_command_line();
    standard_error_to_err_txt();
    leave_memory_for_the_program();
    if (serve_keys) load_keys();
    if (serve_lines) {
        prepare_the_screen();
    } else if (ctrl_c_in_run) {
        hook_the_timer_tick();
    }
    get_vector(0x21, &old21[0], &old21[1]);
    set_vector(0x21, dos::offset_of(reinterpret_cast<const void*>(&hook21)), code_segment());

    Seen seen{};
    seen.start_tick = bios::ticks();
    if (ctrl_c_in_run) arm_ctrl_c(ticks_after_the_start);
    seen.exec_error = run_the_program();
    seen.end_tick = bios::ticks();
    set_vector(0x21, old21[0], old21[1]);
    if (serve_lines || ctrl_c_in_run) set_vector(0x1C, old1c[0], old1c[1]);
    if (serve_lines) record_the_last_screens();
    seen.keys_left = bios::keys_waiting();
    seen.next_colour = colour_of_next_write();
    write_status(seen);
    dos::terminate(0);
}

// The handlers. The int 21h hook looks at the program's calls, and serves its reads of handle 0 in S on a stack
// of the harness's own; everything else goes on to DOS. It returns with lret 2, keeping its own flags, after
// sti, as DOS does: the int cleared the interrupt flag, and only an iret would set it again.
__asm__(R"(
# Every register a handler may change, the segment registers too, kept on the stack and given back.
.macro push_all
    pushal
    pushw %ds
    pushw %es
    pushw %fs
    pushw %gs
.endm
.macro pop_all
    popw %gs
    popw %fs
    popw %es
    popw %ds
    popal
.endm
# From the program's stack (kept in caller_ss:caller_sp) to the harness's, with its segments, busy.
.macro on_harness_stack
    movw %cs, %ax
    cli
    movw %ax, %ss
    movl $hook_stack + 2048, %esp
    sti
    push_all
    movw %cs, %ax
    movw %ax, %ds
    movw %ax, %es
    movb $1, harness_busy
    cld
.endm
.macro back_to_callers_stack
    cli
    movw %cs:caller_ss, %ss
    movw %cs:caller_sp, %sp
    movzwl %sp, %esp
    sti
.endm

    .text
    .globl hook21
hook21:
    cmpw $0, %cs:program_paragraphs
    jne .Lmemory_seen
    pushw %ax
    pushw %bx
    movw %ds, %ax
    movw %cs, %bx
    cmpw %ax, %bx
    je .Lnot_the_program
    movw %ax, %cs:program_segment
    movw %ds:2, %bx
    subw %ax, %bx
    movw %bx, %cs:program_paragraphs
.Lnot_the_program:
    popw %bx
    popw %ax
.Lmemory_seen:
    cmpb $0, %cs:harness_busy
    jne .Lchain
# V: the program's calls (its DS is not the harness's) as DOS 1 sees them.
    cmpb $0, %cs:dos_1
    je .Lcall
    pushw %ax
    pushw %bx
    movw %ds, %ax
    movw %cs, %bx
    cmpw %ax, %bx
    popw %bx
    popw %ax
    je .Lcall
    cmpb $0x30, %ah
    je .Ldos_1_version
    cmpb $0x2F, %ah
    jb .Lcall
    incw %cs:dos_2_calls
    jmp .Lcall
.Ldos_1_version:
    xorb %al, %al
    iretw
.Lcall:
    cmpb $0x25, %ah
    je .Lset_vector
    cmpb $0x40, %ah
    je .Lwrite
    cmpb $0x08, %ah
    je .Lkey
    cmpb $0x3F, %ah
    jne .Lchain
    cmpw $0, %bx
    jne .Lchain
    cmpb $0, %cs:serve_lines
    je .Lchain

    movw %ss, %cs:caller_ss
    movw %sp, %cs:caller_sp
    movw %ds, %cs:caller_ds
    movw %dx, %cs:caller_dx
    movw %cx, %cs:caller_cx
    on_harness_stack
    calll serve_read
    movb $0, harness_busy
    movw %ax, served
    pop_all
    pushw %es
    pushw %si
    pushw %di
    pushw %cx
    movw %cs:caller_ds, %es
    movw %cs:caller_dx, %di
    movw $line_buffer, %si
    movw %cs:served, %cx
    cld
    rep movsb %cs:(%si), %es:(%di)
    popw %cx
    popw %di
    popw %si
    popw %es
    back_to_callers_stack
    movw %cs:served, %ax
    clc
    lretw $2

# A key read: serve_key on the harness's stack, then on to DOS, which reads the key.
.Lkey:
    cmpb $0, %cs:serve_keys
    je .Lchain
    movw %ss, %cs:caller_ss
    movw %sp, %cs:caller_sp
    on_harness_stack
    calll serve_key
    movb $0, harness_busy
    pop_all
    back_to_callers_stack
    movw $0x0800, %ax
    jmp .Lchain

.Lset_vector:
    cmpb $0x23, %al
    je .Lbreak_handler
    cmpb $0x1B, %al
    jne .Lchain
.Lbreak_handler:
    incw %cs:break_handlers
    jmp .Lchain

.Lwrite:
    cmpw $1, %bx
    jb .Lchain
    cmpw $2, %bx
    ja .Lchain
    pushw %si
    pushw %cx
    pushw %ax
    movw %dx, %si
    cld
    jcxz .Lcounted
.Lcount:
    lodsb
    cmpb $0x1B, %al
    jne .Lnext
    incw %cs:escapes
.Lnext:
    loop .Lcount
.Lcounted:
    popw %ax
    popw %cx
    popw %si
    cmpb $0, %cs:disk_full
    je .Lchain
    cmpw $1, %bx
    jne .Lchain
    xorw %ax, %ax
    sti
    clc
    lretw $2

.Lchain:
    ljmpw *%cs:old21

# The timer tick: whenever the screen is not blank, a copy of it and of the cursor; with C or D, once the ticks
# armed have passed, the Ctrl-C (or Ctrl-Break) into the keyboard buffer, through the keyboard BIOS. No DOS call
# in here.
    .globl hook1c
hook1c:
    pushal
    pushw %ds
    pushw %es
    cmpb $0, %cs:ctrl_c_armed
    je .Lscreen
    cmpb $0, %cs:ctrl_c_given
    jne .Lscreen
    decb %cs:ticks_to_ctrl_c
    jnz .Lscreen
    movzbl %cs:ctrl_c_after_ticks, %eax
    addl %cs:armed_tick, %eax
    movl %eax, %cs:ctrl_c_tick
    movb $1, %cs:ctrl_c_given
    movw $0x0500, %ax
    movw %cs:interruption_key, %cx
    int $0x16
.Lscreen:
    movw %cs, %ax
    movw %ax, %es
    movw $0xB800, %ax
    movw %ax, %ds
    xorw %si, %si
    movw %cs:pause_cells, %cx
.Lscan:
    cmpb $0x20, (%si)
    jne .Lcopy
    addw $2, %si
    loop .Lscan
    jmp .Ltick_done
.Lcopy:
    xorw %si, %si
    movw $pause_screen, %di
    movw %cs:pause_cells, %cx
    cld
    rep movsw
    movw $0x40, %ax
    movw %ax, %ds
    movw %cs:cursor_offset, %bx
    movw (%bx), %ax
    movw %ax, %es:pause_cursor
    movb $1, %es:pause_seen
.Ltick_done:
    popw %es
    popw %ds
    popal
    ljmpw *%cs:old1c

# The video BIOS: a BEL by its teletype counted, as the beep it is, and a scroll (a clear) with the tick it came
# at; everything goes on to the BIOS.
    .globl hook10
hook10:
    cmpw $0x0E07, %ax
    jne .Lnot_a_bell
    incw %cs:bells
.Lnot_a_bell:
    cmpb $0x06, %ah
    jne .Lvideo
    pushw %ds
    pushl %eax
    pushl %ebx
    movw $0x40, %ax
    movw %ax, %ds
    movw %cs:ticks_at, %bx
    movl (%bx), %eax
    movl %cs:last_clear_tick, %ebx
    movl %ebx, %cs:clear_tick_before_last
    movl %eax, %cs:last_clear_tick
    incw %cs:clears
    popl %ebx
    popl %eax
    popw %ds
.Lvideo:
    ljmpw *%cs:old10

# EXEC (function 4B00h) of the program, with the harness's registers and stack saved around it.
    .globl exec_program
exec_program:
    push_all
    movw %ss, %cs:exec_ss
    movw %sp, %cs:exec_sp
    movw $0, %cs:exec_error
    movw $0x4B00, %ax
    movw $program_name, %dx
    movw $exec_block, %bx
    int $0x21
    cli
    movw %cs:exec_ss, %ss
    movw %cs:exec_sp, %sp
    movzwl %sp, %esp
    sti
    jnc .Lexec_done
    movw %ax, %cs:exec_error
.Lexec_done:
    pop_all
    movzwl %cs:exec_error, %eax
    retl
)");
