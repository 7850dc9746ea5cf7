// The command-line host program.
#include <cstdio>

int main() {
  std::puts("host: not yet able to load plug-ins");
  return 0;
}
