// Argument handling and the wiring of the real platform.
#include <cstdio>
#include <iostream>

#include "platform/disk.h"
#include "platform/files.h"

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  std::cerr << "bankwright: the terminal front end is not built yet\n";
  return 1;
}
