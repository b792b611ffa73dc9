// The app program, run headless.
#include <cstdio>

int main() {
  std::puts("zorb: ready");
  return 0;
}
