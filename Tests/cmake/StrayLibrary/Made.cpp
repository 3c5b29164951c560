// Defines a single function that returns the constant 1.
int made() { return 1; }
