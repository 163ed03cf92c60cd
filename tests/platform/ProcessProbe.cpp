// Started by the process tests: writes each of its arguments after the first two to the file
// named first, each ended by a NUL byte, and exits with the status given second.

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (argc < 3) return 100;
  std::FILE* pFile = std::fopen(argv[1], "wb");
  if (!pFile) return 101;
  for (int i = 3; i < argc; ++i) std::fwrite(argv[i], 1, std::strlen(argv[i]) + 1, pFile);
  std::fclose(pFile);
  return std::atoi(argv[2]);
}
