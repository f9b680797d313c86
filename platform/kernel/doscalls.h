// The kernel calls of the host platform (Dos*), on Linux. Every call takes OS/2 paths and drive
// numbers (1 = A:, 3 = C:) and returns NO_ERROR or an error number; nothing throws.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "os2def.h"
#include "pmhost_api.h"

PMHOST_API_BEGIN

// Kernel error numbers beyond the common ones.
inline constexpr APIRET ERROR_TOO_MANY_OPEN_FILES = 4;
inline constexpr APIRET ERROR_NOT_SAME_DEVICE = 17;
inline constexpr APIRET ERROR_NOT_FROZEN = 90;
inline constexpr APIRET ERROR_OPEN_FAILED = 110;
inline constexpr APIRET ERROR_BAD_EXE_FORMAT = 193;
inline constexpr APIRET ERROR_INVALID_SCOPE = 372;
inline constexpr APIRET ERROR_INVALID_PCLASS = 373;
inline constexpr APIRET ERROR_INVALID_PDELTA = 374;

// ---- Threads -------------------------------------------------------------------------------

using PFNTHREAD = void (*)(ULONG argument);

inline constexpr ULONG CREATE_READY = 0;
inline constexpr ULONG CREATE_SUSPENDED = 1;

inline constexpr ULONG PRTYS_THREAD = 2;
inline constexpr ULONG PRTYC_NOCHANGE = 0;
inline constexpr ULONG PRTYC_IDLETIME = 1;
inline constexpr ULONG PRTYC_REGULAR = 2;
inline constexpr ULONG PRTYC_TIMECRITICAL = 3;
inline constexpr ULONG PRTYC_FOREGROUNDSERVER = 4;

// The stack is at least 1 MiB, whatever cbStack asks: drawing text needs that much, and Linux
// commits stack pages only as they are used.
APIRET DosCreateThread(TID* ptid, PFNTHREAD pfn, ULONG argument, ULONG flags, ULONG cbStack);
APIRET DosResumeThread(TID tid);
APIRET DosSleep(ULONG milliseconds);
// tid 0 is the calling thread. Lack of permission for a class is never an error.
APIRET DosSetPriority(ULONG scope, ULONG priorityClass, LONG levelChange, ULONG tid);
// The platform id of the calling thread (the id that DosCreateThread reported for it; threads
// not made by DosCreateThread get an id of their own at their first call).
TID DosQueryCurrentThreadId();

// ---- Time ----------------------------------------------------------------------------------

struct QWORD {
  ULONG ulLo = 0;
  ULONG ulHi = 0;
};

struct DATETIME {
  UCHAR hours = 0;
  UCHAR minutes = 0;
  UCHAR seconds = 0;
  UCHAR hundredths = 0;
  UCHAR day = 0;
  UCHAR month = 0;
  USHORT year = 0;
  SHORT timezone = 0;
  UCHAR weekday = 0;
};

APIRET DosTmrQueryFreq(ULONG* pulFrequency);  // 1000000: the timer counts microseconds
APIRET DosTmrQueryTime(QWORD* pqwTime);       // steady tick count in ticks of DosTmrQueryFreq
// Local wall clock; timezone in minutes west of UTC, -1 for a simulated clock.
APIRET DosGetDateTime(DATETIME* pdt);

inline constexpr ULONG QSV_BOOT_DRIVE = 5;
inline constexpr ULONG QSV_MS_COUNT = 14;
inline constexpr ULONG QSV_NUMPROCESSORS = 26;

// Fills one ULONG per index from iStart to iLast into the buffer.
APIRET DosQuerySysInfo(ULONG iStart, ULONG iLast, void* pBuf, ULONG cbBuf);

// ---- Processor load ------------------------------------------------------------------------

inline constexpr ULONG CMD_KI_RDCNT = 0x63;

// Per processor, in ticks of DosTmrQueryFreq, each as a low and a high half.
struct CPUUTIL {
  ULONG ulTimeLow = 0, ulTimeHigh = 0;  // time since boot
  ULONG ulIdleLow = 0, ulIdleHigh = 0;  // idle time
  ULONG ulBusyLow = 0, ulBusyHigh = 0;  // busy time
  ULONG ulIntrLow = 0, ulIntrHigh = 0;  // interrupt time
};

// CMD_KI_RDCNT: parm1 points at an array of CPUUTIL with one element per processor
// (QSV_NUMPROCESSORS) and parm2 gives the array's size in bytes. No more elements than fit are
// written, so a processor count that grows between the two calls never overruns the array; an
// element beyond the processors that the machine reports is zeroed. An array too small for one
// element is ERROR_BUFFER_OVERFLOW.
APIRET DosPerfSysCall(ULONG command, std::uintptr_t parm1, ULONG parm2, ULONG parm3);

// ---- Memory --------------------------------------------------------------------------------

// What the kernel calls available memory, in bytes.
APIRET DosMemAvail(ULLONG* pcbAvailable);

// ---- Drives, directories and devices -------------------------------------------------------

// *pdisknum: the current drive; *plogical: bit 0 = A: ... bit 25 = Z: for each existing drive.
APIRET DosQueryCurrentDisk(ULONG* pdisknum, ULONG* plogical);
// The current directory of drive disknum (0: the current drive), without drive and leading
// backslash. *pcbBuf is the buffer's size in; the length needed (with the zero) when too small.
APIRET DosQueryCurrentDir(ULONG disknum, char* pBuf, ULONG* pcbBuf);
APIRET DosSetDefaultDisk(ULONG disknum);
APIRET DosSetCurrentDir(PCSZ pszDir);  // also moves the process's working directory

inline constexpr ULONG IOCTL_DISK = 8;
inline constexpr ULONG DSK_GETDEVICEPARAMS = 0x63;
inline constexpr BYTE DEVTYPE_FIXED = 5;
inline constexpr std::size_t DEVICE_TYPE_OFFSET = 33;  // in the 36-byte data packet

// hDevice -1 (HFILE{0xFFFFFFFF}) with a parameter packet {command 0, unit} asks for a drive.
APIRET DosDevIOCtl(HFILE hDevice, ULONG category, ULONG function, void* pParams, ULONG cbParmLenMax,
                   ULONG* pcbParmLen, void* pData, ULONG cbDataLenMax, ULONG* pcbDataLen);

inline constexpr ULONG FSIL_ALLOC = 1;

// Level 1 answer; the counts are 64-bit so that large disks keep their size. The unit is one
// byte: cSectorUnit and cbSector are 1, cUnit and cUnitAvail count bytes (free = what an
// unprivileged user may still write, as df shows it).
struct FSALLOCATE {
  ULONG idFileSystem = 0;
  ULONG cSectorUnit = 0;
  ULLONG cUnit = 0;
  ULLONG cUnitAvail = 0;
  ULONG cbSector = 0;
};

APIRET DosQueryFSInfo(ULONG disknum, ULONG level, void* pBuf, ULONG cbBuf);

inline constexpr ULONG FSAIL_QUERYNAME = 1;

// Level 1 fills an FSQBUFFER2 layout: USHORT iType, cbName, cbFSDName, cbFSAData; then the
// zero-terminated device name, then the zero-terminated file-system driver name.
APIRET DosQueryFSAttach(PCSZ pszDeviceName, ULONG ordinal, ULONG level, BYTE* pfsqb,
                        ULONG* pcbBuffLength);

// ---- Files ---------------------------------------------------------------------------------

inline constexpr ULONG OPEN_ACTION_FAIL_IF_EXISTS = 0x0000;
inline constexpr ULONG OPEN_ACTION_OPEN_IF_EXISTS = 0x0001;
inline constexpr ULONG OPEN_ACTION_REPLACE_IF_EXISTS = 0x0002;
inline constexpr ULONG OPEN_ACTION_FAIL_IF_NEW = 0x0000;
inline constexpr ULONG OPEN_ACTION_CREATE_IF_NEW = 0x0010;
inline constexpr ULONG OPEN_ACCESS_READONLY = 0x0000;
inline constexpr ULONG OPEN_ACCESS_WRITEONLY = 0x0001;
inline constexpr ULONG OPEN_ACCESS_READWRITE = 0x0002;
inline constexpr ULONG OPEN_SHARE_DENYNONE = 0x0040;

// What DosOpen did.
inline constexpr ULONG FILE_EXISTED = 1;
inline constexpr ULONG FILE_CREATED = 2;
inline constexpr ULONG FILE_TRUNCATED = 3;

// Byte mode always: no line-end translation.
APIRET DosOpen(PCSZ pszFileName, HFILE* phf, ULONG* pulAction, ULONG cbFile, ULONG ulAttribute,
               ULONG fsOpenFlags, ULONG fsOpenMode, void* reserved);
APIRET DosRead(HFILE hf, void* pBuffer, ULONG cbRead, ULONG* pcbActual);
APIRET DosWrite(HFILE hf, const void* pBuffer, ULONG cbWrite, ULONG* pcbActual);
APIRET DosClose(HFILE hf);                 // reports a failed flush of written data
APIRET DosMove(PCSZ pszOld, PCSZ pszNew);  // rename; replaces an existing target
APIRET DosDelete(PCSZ pszFile);

inline constexpr ULONG FIL_STANDARDL = 11;

struct FILESTATUS3L {
  ULLONG cbFile = 0;
  LLONG lastWriteTime = 0;  // whole seconds since 1970, as stat reports them
  ULONG attrFile = 0;       // FILE_DIRECTORY for a directory
};
inline constexpr ULONG FILE_DIRECTORY = 0x10;

// FIL_QUERYFULLNAME writes the full OS/2 name of the file that the path names, symbolic links
// followed, as a zero-ended text into the cbInfo bytes at pInfo (ERROR_BUFFER_OVERFLOW when it
// does not fit). The file must exist.
inline constexpr ULONG FIL_QUERYFULLNAME = 5;

APIRET DosQueryPathInfo(PCSZ pszPath, ULONG level, void* pInfo, ULONG cbInfo);

// ---- Modules and programs ------------------------------------------------------------------

// On failure pszFailName receives the loader's reason.
APIRET DosLoadModule(char* pszFailName, ULONG cbFailName, PCSZ pszModName, HMODULE* phmod);
APIRET DosFreeModule(HMODULE hmod);
// By name when pszName is given; else by ordinal, through the module's ordinal table.
APIRET DosQueryProcAddr(HMODULE hmod, ULONG ordinal, PCSZ pszName, void** ppfn);
// The handle of a module that is already loaded, by its OS/2 path.
APIRET DosQueryModuleHandle(PCSZ pszModName, HMODULE* phmod);
// The module that holds the given address (the caller's own library, for example).
APIRET DosQueryModuleFromAddress(const void* address, HMODULE* phmod);
APIRET DosQueryModuleName(HMODULE hmod, ULONG cbName, char* pszName);  // an OS/2 path

// A module answers queries by ordinal when it exports, under the C name MODULE_ORDINALS_SYMBOL,
// an array of these that ends with {0, nullptr}.
struct MODULEORDINAL {
  ULONG ordinal;
  const char* name;
};
inline constexpr const char* MODULE_ORDINALS_SYMBOL = "ModuleOrdinals";

// Resources of a module: a module carries them in one table exported under the C name
// MODULE_RESOURCES_SYMBOL, an array of these that ends with {0, 0, nullptr, 0}.
struct MODULERESOURCE {
  ULONG type;  // RT_*
  ULONG id;
  const BYTE* data;
  ULONG size;
};
inline constexpr const char* MODULE_RESOURCES_SYMBOL = "ModuleResources";

inline constexpr ULONG RT_DIALOG = 5;
inline constexpr ULONG RT_HELPTABLE = 18;
inline constexpr ULONG RT_HELPSUBTABLE = 19;

// A module without a resource of that type and id.
inline constexpr APIRET ERROR_RESOURCE_NOT_FOUND = 1814;

// The resource's bytes, valid until DosFreeResource or until its module is freed.
// ERROR_INVALID_HANDLE for a handle that names no loaded module; DosFreeResource answers
// ERROR_INVALID_PARAMETER for bytes that DosGetResource did not give out (or gave back already).
APIRET DosGetResource(HMODULE hmod, ULONG idType, ULONG idName, PVOID* ppb);
APIRET DosFreeResource(PVOID pb);
APIRET DosQueryResourceSize(HMODULE hmod, ULONG idType, ULONG idName, ULONG* pcb);

inline constexpr ULONG EXEC_ASYNC = 1;

struct RESULTCODES {
  ULONG codeTerminate = 0;
  ULONG codeResult = 0;  // the child's process id for EXEC_ASYNC
};

// Starts pszName without a shell in the current directory with the caller's environment. The
// argument and environment strings must be null: no argument strings are passed. The child is
// reaped by the platform.
APIRET DosExecPgm(char* pObjname, LONG cbObjname, ULONG execFlag, PCSZ pArg, PCSZ pEnv,
                  RESULTCODES* pRes, PCSZ pszName);

// ---- Hosting (not OS/2 calls) --------------------------------------------------------------

namespace pmhost {

// Every machine reading comes from the simulated machine in `path` from now on. Returns false
// and a message that names the file and line when it cannot be read or parsed.
bool UseSimulatedMachine(const char* path, std::string* error);
// Back to the Linux machine.
void UseLinuxMachine();
// Reads the simulated machine's file again now if it changed (it is also checked on its own).
void RefreshSimulatedMachine();

// OS/2 path <-> Linux path through the drive map. False when no drive holds the path.
bool Os2ToLinuxPath(const char* os2Path, std::string* linuxPath);
bool LinuxToOs2Path(const char* linuxPath, std::string* os2Path);

// The kernel's swap table: the first active swap area that is a regular file, as an OS/2 path.
// False when the kernel swaps only to partitions or compressed memory, or no drive holds it.
bool QueryKernelSwapFile(std::string* os2Path);

// Where a save that replaces the file at `os2Path` puts its new file, as a full OS/2 path: the
// file itself, or the file that its symbolic link leads to when the link may be followed (the
// folder that holds it can be written by nobody but its owner, who is this user or root). The
// path as given when that file lies on no drive. ERROR_ACCESS_DENIED for a link that may not be
// followed: someone else could have put it there, and the save must leave it and the file it
// leads to alone. (DosOpen for writing follows the same rule.)
APIRET QueryReplaceTarget(PCSZ os2Path, std::string* os2Target);

// The names in a folder on an OS/2 path, without "." and "..", in no particular order: only the
// folder is read, never a file in it. NO_ERROR; ERROR_PATH_NOT_FOUND when there is no such
// folder (or it is not a folder); ERROR_ACCESS_DENIED when it may not be read.
APIRET ListFolder(PCSZ os2Folder, std::vector<std::string>* names);

// The whole of a file on an OS/2 path, for the files a program keeps beside itself: read only
// when it is a regular file of at most `limit` bytes. Anything else (a FIFO, a device, a folder,
// a larger file) is refused with a message on standard error that names it. NO_ERROR;
// ERROR_FILE_NOT_FOUND or ERROR_PATH_NOT_FOUND when it is not there; ERROR_ACCESS_DENIED when it
// may not be opened or is refused; ERROR_READ_FAULT when it opens but cannot be read.
APIRET ReadSmallFile(PCSZ os2Path, ULONG limit, std::string* bytes);

// The platform's home: $PMSHELL_HOME, or ${XDG_CONFIG_HOME:-$HOME/.config}/pmshell, where a HOME
// that is not set is the home folder of the user's password entry. A host works it out once at
// start, on its main thread, before it starts any other thread; false then, with kNoHomeFolder
// in `error`, when the user has no home folder.
bool SettleHomeDirectory(std::string* error);
inline constexpr char kNoHomeFolder[] =
    "no home folder for the platform's files: HOME is not set and the user has no password "
    "entry (set HOME or PMSHELL_HOME)";
// The home found at start (in a host that did not settle it, at the first call); empty when the
// user has none.
std::string HomeDirectory();
// The file `name` in the home; empty when there is no home.
std::string HomeFilePath(std::string_view name);

}  // namespace pmhost

PMHOST_API_END
