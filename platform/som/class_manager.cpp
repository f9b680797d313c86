// The class manager: class identifiers and the library file that a class was registered with.
#include <cstdlib>
#include <cstring>
#include <string>

#include "som/class_registry.h"
#include "som/som.h"

struct SOMClassMgr {};

namespace {
SOMClassMgr classManager;
}

SOMClassMgr* SOMClassMgrObject = &classManager;

somId somIdFromString(const char* text) {
  if (!text) return nullptr;
  // One block holds the pointer and the text, so SOMFree releases the identifier whole.
  std::size_t length = std::strlen(text);
  auto* block = static_cast<char*>(std::malloc(sizeof(char*) + length + 1));
  if (!block) return nullptr;
  char* copy = block + sizeof(char*);
  std::memcpy(copy, text, length + 1);
  std::memcpy(block, &copy, sizeof copy);
  return reinterpret_cast<somId>(block);
}

char* _somLocateClassFile(SOMClassMgr* mgr, somId classId, long, long) {
  if (!mgr || !classId || !*classId) return nullptr;
  pmhost::ClassRegistry registry;
  std::string error;
  if (!pmhost::ReadClassRegistry(&registry, &error)) return nullptr;
  auto found = registry.classes.find(*classId);
  if (found == registry.classes.end()) return nullptr;
  return strdup(found->second.c_str());
}

void SOMFree(void* p) {
  std::free(p);
}
