// Registers the panel class with the shell and makes it replace the LaunchPad, or undoes both.
int main() { return 0; }
