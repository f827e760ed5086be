// Must not compile, whichever FAULT is chosen: console_printf checks each format against its arguments where the
// call is compiled, and names the fault.
#include "console.h"

int main() {
#if FAULT == 1
    return console_printf("%d laps\n", 3.0);  // directive_is_not_percent_s_or_percent_3f
#elif FAULT == 2
    return console_printf("At %s\n", 3.0);  // directive_does_not_match_its_argument
#elif FAULT == 3
    return console_printf("%.3f mph\n", 3.0, 2.0);  // more_arguments_than_directives
#elif FAULT == 4
    return console_printf("%.3f mph at %s\n", 3.0);  // more_directives_than_arguments
#elif FAULT == 5
    return console_printf("%.3f mph\n", 3);  // an int is no double: directive_does_not_match_its_argument
#endif
}
