// The unit that compiles the precompiled standard library headers of the
// project's libraries and programs (ZORB_PCH in ZorbTargets.cmake).
int main() { return 0; }
