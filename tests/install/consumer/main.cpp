// A program outside the tree, built against the installed library.
#include <zfield/zfield.h>
#include <zfield/foundation/block_storage.h>

#include <cstdio>

int main() {
  Chaine text;
  text.Format("%s[%d]", "tab", 3);
  Chaine word("caf\xE9");
  word.MakeUpper();
  Chaine hex;
  hex.SetHex(reinterpret_cast<const unsigned char*>(word.Data()), static_cast<unsigned>(word.Length()));
  std::printf("%s %s %s\n", text.Data(), hex.Data(), BlockStorage::Status().shared ? "shared" : "private");
  return 0;
}
