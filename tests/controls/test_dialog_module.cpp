// A module whose resources are one sound dialog template (id 1) and damaged copies of it (ids 2
// and up), written here byte for byte in the form that docs/resources.md gives.
#include <cstring>
#include <vector>

#include "kernel/doscalls.h"

namespace {

struct ItemSpec {
  USHORT classNumber;
  ULONG style, id;
  SHORT x, y, cx, cy;
  const char* text;
};

// The frame, a label, a push button and an entry field with a margin.
constexpr ItemSpec kItems[] = {
    {1, 0x80000000u, 100, 10, 10, 180, 120, "page"},
    {5, 0x80000000u | 0x0001 | 0x0200, 518, 20, 99, 140, 8, "file to monitor"},
    {3, 0x80000000u | 0x00020000, 276, 10, 5, 40, 14, "undo"},
    {6, 0x80000000u | 0x00020000 | 0x0008, 519, 20, 89, 140, 8, ""},
};
constexpr ULONG kCount = sizeof kItems / sizeof kItems[0];
constexpr ULONG kRecords = 12;

void Put(std::vector<BYTE>& out, std::size_t at, ULONG value, int bytes) {
  if (out.size() < at + bytes) out.resize(at + bytes);
  for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<BYTE>(value >> (8 * i));
}

std::vector<BYTE> SoundTemplate() {
  std::vector<BYTE> t;
  t = {'D', 'L', 'G', '1'};
  Put(t, 4, kCount, 2);
  Put(t, 6, 32, 2);
  Put(t, 8, kRecords, 4);
  std::size_t data = kRecords + 32 * kCount;
  t.resize(data);
  for (ULONG i = 0; i < kCount; ++i) {
    const ItemSpec& item = kItems[i];
    std::size_t r = kRecords + 32 * i;
    Put(t, r, item.classNumber, 2);
    Put(t, r + 4, item.style, 4);
    Put(t, r + 8, item.id, 4);
    Put(t, r + 12, static_cast<USHORT>(item.x), 2);
    Put(t, r + 14, static_cast<USHORT>(item.y), 2);
    Put(t, r + 16, static_cast<USHORT>(item.cx), 2);
    Put(t, r + 18, static_cast<USHORT>(item.cy), 2);
    std::size_t length = std::strlen(item.text);
    if (length == 0) continue;
    Put(t, r + 24, static_cast<ULONG>(t.size()), 4);
    std::size_t at = t.size();
    Put(t, at, static_cast<ULONG>(length), 2);
    t.insert(t.end(), item.text, item.text + length);
  }
  return t;
}

// Offsets of fields in item record 1 (the label).
constexpr std::size_t kLabel = kRecords + 32;

std::vector<std::vector<BYTE>> Templates() {
  const std::vector<BYTE> sound = SoundTemplate();
  std::vector<std::vector<BYTE>> all(11, sound);
  all[2].resize(11);             // shorter than the header
  all[3].resize(kRecords + 40);  // ends inside the second record
  all[4].pop_back();             // the last text cut short
  Put(all[5], kLabel + 24, static_cast<ULONG>(sound.size() + 10), 4);  // text past the end
  all[6][0] = 'X';                                                     // wrong magic
  Put(all[7], 4, 0, 2);                                                // no frame
  Put(all[8], 4, 50, 2);                                               // more records than bytes
  Put(all[9], kLabel + 24, 0xFFFFFFF0u, 4);                            // an offset that wraps
  all[10][sound.size() - 1] = 0xFF;                                    // text not UTF-8
  return all;
}

const std::vector<std::vector<BYTE>> templates = Templates();

}  // namespace

// Ids 1 to 10, then the end mark; filled while the module loads, before anyone looks.
extern "C" {
MODULERESOURCE ModuleResources[12];
}

namespace {

const bool filled = [] {
  for (ULONG id = 1; id < templates.size(); ++id) {
    ModuleResources[id - 1] = {RT_DIALOG, id, templates[id].data(),
                               static_cast<ULONG>(templates[id].size())};
  }
  return true;
}();

}  // namespace
