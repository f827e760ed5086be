// The start-up floor: a C program that writes one line and exits.
#include <stdio.h>

int main(void) {
    fputs("     Enter SPEED IN MPH and the Track 'LETTER' ( example: 112.345b ): \n", stdout);
    return 0;
}
