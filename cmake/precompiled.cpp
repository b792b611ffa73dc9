// The unit of the targets that compile the precompiled standard library
// headers of the project's libraries, programs and test programs (ZORB_PCH
// in ZorbTargets.cmake).
int main() { return 0; }
