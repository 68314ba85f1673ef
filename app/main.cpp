// zn-station: the station program. It runs in the station folder (the working directory).
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/format.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::printf("usage: zn-station [--sim FILE] [--headless] [--start]\n");
      return 0;
    }
  }
  std::printf("%s\n", Format("ZN %s MP Tool %s", "SSD", "V1.0").c_str());
  return 0;
}
