// Process entry of the shell. Start-up lives in src/lib.
#include "lib/run.h"

int main() { norv::run(); }
