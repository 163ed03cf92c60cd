// pelidor: reads ion trap mass spectrometry analyses from the command line.

#include <iostream>
#include <string>
#include <vector>

#include "tools/pelidor/Command.h"

int main(int argc, char** argv) {
  // Spectra are written line by line; the stream need not wait for C stdio.
  std::ios::sync_with_stdio(false);
  return ZENIT::PELIDOR::RunPelidor(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
