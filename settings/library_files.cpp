#include "settings/library_files.h"

namespace {

constexpr std::size_t kExtensionLength = 3;

LibraryFiles LoadedLibrary;

// The library's name with ASCII capitals in small letters and `extension` for its last three
// characters.
std::string CompanionName(std::string name, std::string_view extension) {
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  name.replace(name.size() - kExtensionLength, kExtensionLength, extension);
  return name;
}

}  // namespace

const LibraryFiles& CompanionFiles = LoadedLibrary;

LibraryFiles LibraryFilesOf(std::string_view classFilePath) {
  if (classFilePath.size() >= CLASS_FILE_PATH_SIZE) return {};
  const std::size_t cut = classFilePath.find_last_of("\\/");
  const std::size_t nameStart = cut == std::string_view::npos ? 0 : cut + 1;
  const std::string_view name = classFilePath.substr(nameStart);
  LibraryFiles files;
  files.classFilePath = classFilePath;
  if (name.size() < kExtensionLength) return files;
  const std::string folderPart(classFilePath.substr(0, nameStart));
  if (cut != std::string_view::npos) {
    files.folder = classFilePath.substr(0, cut);
    // A library in a drive's root: the folder is the root, not the drive's current folder.
    if (files.folder.empty() || (files.folder.size() == 2 && files.folder[1] == ':')) {
      files.folder += '\\';
    }
  }
  files.settings = folderPart + CompanionName(std::string(name), "cfg");
  files.animation = folderPart + CompanionName(std::string(name), "flm");
  files.help = folderPart + CompanionName(std::string(name), "hlp");
  return files;
}

void SetClassFilePath(std::string_view classFilePath) {
  LoadedLibrary = LibraryFilesOf(classFilePath);
}
