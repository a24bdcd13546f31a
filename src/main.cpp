// Process entry of the shell. Start-up lives in src/lib.
int main() { return 0; }
