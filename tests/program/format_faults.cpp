// Must not compile, whichever FAULT is chosen: console_printf and console_scanf check each format against its
// arguments where the call is compiled, and name the fault.
#include "console.h"

float number;
char letter;
int whole;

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
#elif FAULT == 6
    return console_scanf("%d", &whole);  // directive_is_not_percent_f_or_percent_c
#elif FAULT == 7
    return console_scanf(" %c", &letter);  // white space is no directive: directive_is_not_percent_f_or_percent_c
#elif FAULT == 8
    return console_scanf("%f mph", &number);  // text is no directive: directive_is_not_percent_f_or_percent_c
#elif FAULT == 9
    return console_scanf("%lf", &number);  // directive_is_not_percent_f_or_percent_c
#elif FAULT == 10
    return console_scanf("%c", &number);  // directive_does_not_match_its_argument
#elif FAULT == 11
    return console_scanf("%f", &letter);  // directive_does_not_match_its_argument
#elif FAULT == 12
    return console_scanf("%f%c", &number);  // more_directives_than_arguments
#elif FAULT == 13
    return console_scanf("%f", &number, &letter);  // more_arguments_than_directives
#elif FAULT == 14
    return console_scanf("%f c", &number, &letter);  // text ending in c: directive_is_not_percent_f_or_percent_c
#elif FAULT == 15
    return console_scanf("%c f", &letter, &number);  // text ending in f: directive_is_not_percent_f_or_percent_c
#endif
}
