// Name shortening by characters, so a cut never splits a multi-byte letter.
#include "core/NameText.h"

namespace core {

std::string ShortName(std::string_view name, std::size_t longerThan, std::size_t keep) {
  std::size_t count = 0;
  std::size_t cut = name.size();
  for (std::size_t i = 0; i < name.size(); ++i) {
    if ((static_cast<unsigned char>(name[i]) & 0xC0) == 0x80) continue;  // continuation byte
    if (count == keep) cut = i;
    ++count;
  }
  if (count <= longerThan) return std::string(name);
  return std::string(name.substr(0, cut)) + "...";
}

}  // namespace core
