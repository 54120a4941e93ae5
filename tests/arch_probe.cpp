// Exits with 42: scripts/test.sh runs it to learn whether this machine runs
// programs of the build's architecture before it runs their tests.
#include <cstdio>

int main() {
  std::printf("arch probe: %u-bit\n", static_cast<unsigned>(sizeof(void*) * 8));
  return 42;
}
