#include "settings/library_files.h"

LibraryFiles CompanionFiles;

namespace {

constexpr std::size_t kExtensionLength = 3;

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

LibraryFiles LibraryFilesOf(std::string_view libraryPath) {
  const std::size_t cut = libraryPath.find_last_of("\\/");
  const std::size_t nameStart = cut == std::string_view::npos ? 0 : cut + 1;
  const std::string_view name = libraryPath.substr(nameStart);
  if (name.size() < kExtensionLength) return {};
  const std::string_view folderPart = libraryPath.substr(0, nameStart);
  LibraryFiles files;
  if (cut != std::string_view::npos) {
    files.folder = libraryPath.substr(0, cut);
    // A library in a drive's root: the folder is the root, not the drive's current folder.
    if (files.folder.empty() || (files.folder.size() == 2 && files.folder[1] == ':')) {
      files.folder += '\\';
    }
  }
  files.settings = std::string(folderPart) + CompanionName(std::string(name), "cfg");
  files.animation = std::string(folderPart) + CompanionName(std::string(name), "flm");
  return files;
}
