/*
 * Runs program_main for one game and exits with its result.
 */
#include "host/program.h"

int main(int argc, char** argv) {
    return host::program_main(argc, argv, host::steel_fist_saga());
}
