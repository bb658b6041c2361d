#include <cstdio>

int main() {
  std::puts("turnel4-cli: not yet");
  return 0;
}
