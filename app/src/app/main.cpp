// Entry of the editor. Until the application object exists the program only
// reports who it is, so that packaging and scripts can check the build.
#include <cstdio>

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  std::printf("Vedir Udedez %s\n", VU_VERSION);
  return 0;
}
