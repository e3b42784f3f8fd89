// Process entry of the desktop program.
#include <cstdio>

int main() {
  std::printf("Quorlane %s: core library built; the desktop window is not part of this build yet.\n",
              QUORLANE_VERSION);
  return 0;
}
