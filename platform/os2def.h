// The host platform's basic types: fixed-width integers under the platform's names, typed
// handles, the records that several parts of the platform share, and common constants.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pmhost_api.h"

PMHOST_API_BEGIN

using BYTE = std::uint8_t;
using UCHAR = std::uint8_t;
using CHAR = char;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using LLONG = std::int64_t;
using ULLONG = std::uint64_t;
using BOOL = std::uint32_t;
using APIRET = std::uint32_t;
using PSZ = char*;
using PCSZ = const char*;
using PVOID = void*;
using FIXED = std::int32_t;  // 16.16 fixed point
using TID = std::uint32_t;
using PID = std::uint32_t;

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

constexpr FIXED MAKEFIXED(int whole, unsigned fraction) {
  return static_cast<FIXED>((static_cast<std::uint32_t>(whole) << 16) | (fraction & 0xFFFFu));
}

// A handle is an index, a generation number and a type tag packed into 32 bits by the part of
// the platform that hands it out; value 0 is the null handle. Distinct handle kinds are distinct
// types, so a window cannot be passed where a presentation space is expected.
template <class Tag>
struct Handle {
  std::uint32_t value = 0;
  constexpr explicit operator bool() const noexcept { return value != 0; }
  friend constexpr bool operator==(Handle, Handle) = default;
};

struct NullHandleT {
  template <class Tag>
  constexpr operator Handle<Tag>() const noexcept {
    return {};
  }
};
inline constexpr NullHandleT NULLHANDLE{};

using HWND = Handle<struct HwndTag>;
using HPS = Handle<struct HpsTag>;
using HDC = Handle<struct HdcTag>;
using HBITMAP = Handle<struct HbitmapTag>;
using HAB = Handle<struct HabTag>;
using HMQ = Handle<struct HmqTag>;
using HMODULE = Handle<struct HmoduleTag>;
using HFILE = Handle<struct HfileTag>;

// Message parameters and results carry integers, handles or pointers.
using MPARAM = std::uintptr_t;
using MRESULT = std::uintptr_t;

constexpr MPARAM MPFROMLONG(std::int64_t v) {
  return static_cast<MPARAM>(v);
}
constexpr MPARAM MPFROMSHORT(std::int16_t v) {
  return static_cast<MPARAM>(static_cast<std::uint16_t>(v));
}
constexpr MPARAM MPFROM2SHORT(std::int16_t lo, std::int16_t hi) {
  return static_cast<MPARAM>(static_cast<std::uint16_t>(lo)) |
         (static_cast<MPARAM>(static_cast<std::uint16_t>(hi)) << 16);
}
template <class Tag>
constexpr MPARAM MPFROMHWND(Handle<Tag> h) {
  return h.value;
}
inline MPARAM MPFROMP(const void* p) {
  return reinterpret_cast<MPARAM>(p);
}
constexpr LONG LONGFROMMP(MPARAM mp) {
  return static_cast<LONG>(mp);
}
constexpr ULONG ULONGFROMMP(MPARAM mp) {
  return static_cast<ULONG>(mp);
}
constexpr SHORT SHORT1FROMMP(MPARAM mp) {
  return static_cast<SHORT>(mp & 0xFFFF);
}
constexpr SHORT SHORT2FROMMP(MPARAM mp) {
  return static_cast<SHORT>((mp >> 16) & 0xFFFF);
}
constexpr HWND HWNDFROMMP(MPARAM mp) {
  return HWND{static_cast<std::uint32_t>(mp)};
}
inline void* PVOIDFROMMP(MPARAM mp) {
  return reinterpret_cast<void*>(mp);
}
constexpr ULONG LONGFROMMR(MRESULT mr) {
  return static_cast<ULONG>(mr);
}

struct POINTL {
  LONG x = 0;
  LONG y = 0;
  friend constexpr bool operator==(const POINTL&, const POINTL&) = default;
};

struct RECTL {
  LONG xLeft = 0;
  LONG yBottom = 0;
  LONG xRight = 0;
  LONG yTop = 0;
  friend constexpr bool operator==(const RECTL&, const RECTL&) = default;
};

struct SIZEL {
  LONG cx = 0;
  LONG cy = 0;
};

struct SIZEF {
  FIXED cx = 0;
  FIXED cy = 0;
};

// Kernel error numbers.
inline constexpr APIRET NO_ERROR = 0;
inline constexpr APIRET ERROR_INVALID_FUNCTION = 1;
inline constexpr APIRET ERROR_FILE_NOT_FOUND = 2;
inline constexpr APIRET ERROR_PATH_NOT_FOUND = 3;
inline constexpr APIRET ERROR_ACCESS_DENIED = 5;
inline constexpr APIRET ERROR_INVALID_HANDLE = 6;
inline constexpr APIRET ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr APIRET ERROR_INVALID_DRIVE = 15;
inline constexpr APIRET ERROR_NOT_READY = 21;
inline constexpr APIRET ERROR_WRITE_FAULT = 29;
inline constexpr APIRET ERROR_READ_FAULT = 30;
inline constexpr APIRET ERROR_NOT_SUPPORTED = 50;
inline constexpr APIRET ERROR_NETWORK_ACCESS_DENIED = 65;
inline constexpr APIRET ERROR_INVALID_PARAMETER = 87;
inline constexpr APIRET ERROR_BUFFER_OVERFLOW = 111;
inline constexpr APIRET ERROR_DISK_FULL = 112;
inline constexpr APIRET ERROR_INVALID_LEVEL = 124;
inline constexpr APIRET ERROR_MOD_NOT_FOUND = 126;
inline constexpr APIRET ERROR_PROC_NOT_FOUND = 127;
inline constexpr APIRET ERROR_FILENAME_EXCED_RANGE = 206;
inline constexpr APIRET ERROR_INVALID_THREADID = 309;

// Window and graphics error numbers, kept per thread and read with WinGetLastError.
using ERRORID = ULONG;
inline constexpr ERRORID PMERR_OK = 0;
inline constexpr ERRORID PMERR_INVALID_HWND = 0x1001;
inline constexpr ERRORID PMERR_INVALID_HMQ = 0x1002;
inline constexpr ERRORID PMERR_INVALID_PARAMETER = 0x1003;
inline constexpr ERRORID PMERR_NOT_OWNER = 0x1004;  // only the window's own thread may do that
inline constexpr ERRORID PMERR_RESOURCE_NOT_FOUND = 0x1005;
inline constexpr ERRORID PMERR_INVALID_TEMPLATE = 0x1006;
inline constexpr ERRORID PMERR_INVALID_HPS = 0x2001;
inline constexpr ERRORID PMERR_INVALID_HDC = 0x2002;
inline constexpr ERRORID PMERR_INVALID_HBITMAP = 0x2003;

PMHOST_API_END
