// The Workplace Shell stand-in: shows a LaunchPad whose class may be replaced by a registered one.
int main() { return 0; }
