/*
 * Starts the program by handing control to `run`; the exit status is 0 when it returns.
 */
#include "lib.hpp"

int main() { pw::run(); }
