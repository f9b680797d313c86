// One handle space for every handle the platform hands out. A handle packs the kind's tag (top
// four bits), a generation number (twelve bits) and a slot index (sixteen bits). Each kind has a
// tag of its own here, and every table checks it, so a handle of one kind that reaches a call
// expecting another (as it may through a message parameter, where its type is lost) is refused
// exactly like a handle of a destroyed object. A non-zero tag also keeps every handle above the
// small special values (HWND_DESKTOP and friends).
#pragma once

#include <cstdint>

namespace pmhost {

enum class HandleKind : std::uint32_t {
  kWindow = 1,
  kQueue = 2,
  kAnchorBlock = 3,
  kPresentationSpace = 4,
  kDeviceContext = 5,
  kBitmap = 6,
  kFile = 7,
  kModule = 8,
  kHelpInstance = 9,  // reserved for the Help Manager's instances
};

inline constexpr std::uint32_t kHandleGenerationMask = 0xFFF;
inline constexpr std::uint32_t kHandleIndexMask = 0xFFFF;

constexpr std::uint32_t PackHandle(HandleKind kind, std::uint32_t generation, std::uint32_t index) {
  return (static_cast<std::uint32_t>(kind) << 28) | ((generation & kHandleGenerationMask) << 16) |
         (index & kHandleIndexMask);
}
constexpr bool IsHandleOfKind(std::uint32_t handle, HandleKind kind) {
  return (handle >> 28) == static_cast<std::uint32_t>(kind);
}
constexpr std::uint32_t HandleGeneration(std::uint32_t handle) {
  return (handle >> 16) & kHandleGenerationMask;
}
constexpr std::uint32_t HandleIndex(std::uint32_t handle) {
  return handle & kHandleIndexMask;
}

}  // namespace pmhost
