// The test wininet.dll: a stand-in for the system's internet library that
// serves URLs from a folder, keeps a cache on disk that outlives the library,
// logs every call and fails on request. This header is its whole contract:
// the six WinINet calls the driver looks up, the control exports for tests,
// and every environment variable, format and value the library uses.
//
// Never include <wininet.h> beside this header: it declares the same
// functions with the system's attributes.
//
// LOADING. Under Wine a program gets this library from LoadLibraryW(L"WININET")
// only when it lies in the program's folder AND the process runs with
// WINEDLLOVERRIDES holding wininet=n (wininet_override_test() in CMakeLists.txt
// adds it to a CTest entry). Without the override Wine loads its own builtin
// library and GetModuleFileNameW still names the file in the program's folder,
// so a path proves nothing: TestInetLiveHandles, which Wine's library lacks,
// tells the two apart. Under the override, a folder without this library
// loads none (ERROR_MOD_NOT_FOUND): the way to make loading the internet
// library fail.
//
// PINNED. Once loaded, the library stays loaded for the rest of the process
// (it pins itself), since a library built with the static C++ runtime takes
// thread-local slots at every load and never gives them back, and the driver
// loads and frees the internet library for every stream: a few hundred
// streams would exhaust them. KELBMP_INET_UNPINNED set (to anything) when it
// is loaded leaves it free to unload, for tests of what lasts across unloads.
//
// ENVIRONMENT. Every variable is read at each call that uses it, so a test
// changes the library's world in-process with SetEnvironmentVariableW. Paths
// are Windows paths; one trailing backslash is ignored.
//   KELBMP_INET_ROOT   folder of the "servers": the resources that online
//                      sessions fetch. Unset or empty: nothing resolves (12007).
//   KELBMP_INET_CACHE  folder of the cache, created with its missing parents
//                      when a resource is stored. Unset or empty: nothing is
//                      stored and every offline open misses.
//   KELBMP_INET_LOG    file that receives one line per call (CALL LOG below).
//                      Unset or empty: no log.
//   KELBMP_INET_FAIL_SESSION      "offline": InternetOpenW fails for sessions
//                      with INTERNET_FLAG_OFFLINE; "online": for those
//                      without; "all": for every session (compared without
//                      regard to case; any other value fails nothing).
//   KELBMP_INET_FAIL_ONLINE_OPEN  "1": InternetOpenUrlW on a session without
//                      the offline flag fails with 12029 for every URL of good
//                      form, before the root is looked at. Offline opens are
//                      unaffected. Any other value fails nothing.
//   KELBMP_INET_FAIL_READ_AFTER   N, decimal digits only (0 to 4294967295):
//                      the (N+1)th InternetReadFile call made while the
//                      variable holds this text fails with 12030, and so does
//                      every later call while it keeps it. Calls are counted
//                      in this process across unloads of the library; a call
//                      counts when its handle and arguments are valid. When
//                      the text changes, or the variable is cleared or holds
//                      anything but digits, the count starts again from 0.
//   KELBMP_INET_FAIL_CALL         N, decimal digits only: the Nth call of
//                      the six functions (counted from 1, every call, valid
//                      or not) made while the variable holds this text fails
//                      once, as each fails for its own knob or at its
//                      transfer: InternetOpenW 12004, InternetOpenUrlW 12029,
//                      InternetReadFile 12030, InternetSetFilePointer 12016,
//                      InternetCombineUrlW 161, and InternetCloseHandle
//                      FALSE with 12004, the handle closed all the same.
//                      Counted as KELBMP_INET_FAIL_READ_AFTER is; a new text
//                      starts the count again.
//   KELBMP_INET_FAIL_COMBINE      "1": InternetCombineUrlW fails with
//                      ERROR_BAD_PATHNAME (161) for arguments it would take.
//                      Any other value fails nothing.
//
// URL TO FILE. A URL names the file <folder>\<scheme>\<host>\<segments...>,
// where <folder> is the root for online sessions and the cache for offline
// ones:
//   "HTTPS://Example.org/a/b.bmp" -> <folder>\https\Example.org\a\b.bmp
// The URL is scheme "://" host "/" path, at most 2083 units (the longest URL
// of the system's browser and internet library). The scheme is http, https or
// ftp in any case, and is lower-cased; a scheme of other letters is 12006. The
// host is one or more of A-Z a-z 0-9 - . _ taken as it is (no user name, no
// port), not "." or ".." and not ending in '.'. The path is one or more
// '/'-separated segments taken as they are, with '/' turned into '\': no
// percent-decoding (a combined URL's "%20" names a file whose name holds
// "%20"). Each segment is non-empty, not "." or "..", does not end in '.'
// or ' ' (Windows would drop them and reach another name) and holds none of the
// control characters (below 0x20, 0x7F) and none of \ : * " < > | ? #: so no
// query strings and no fragments. Any of these faults is 12005, as are a
// missing "//", an empty host and a URL without a path. Under Wine file names
// match without regard to case, so "http://h/A.bmp" and "http://h/a.bmp" are
// one resource.
// A file path longer than 259 units is refused with ERROR_FILENAME_EXCED_RANGE
// (206) rather than reached by another name.
//
// CACHE. The cached copy of a URL is the file its mapping names under
// KELBMP_INET_CACHE. A URL handle opened on an online session fetches the
// root file whole at open (later changes to the file do not reach the
// handle). It stores that copy in the cache when a read made at the end of
// the data delivers 0 bytes and returns TRUE, provided every byte from 0 to
// the end has been delivered by some read of the handle (positioning back and
// reading again is fine; skipping bytes forward is not), no read of the
// handle failed, and the handle has not stored it already. The copy is
// written to "<cached name>.part-<process id>-<handle number>" beside the
// cached name and then renamed over it (MoveFileExW, replacing an older copy),
// so a download that stops half-way (a failed read, a close before the end, a
// process that dies) never leaves a file at the cached name. Failing to store
// is silent: the read still succeeds, and its log line says cached=0. An
// online open always fetches from the root, cached or not. A URL handle
// opened on an offline session takes the cached copy whole at open, even
// when the root file has changed or vanished since, and never stores.
//
// HANDLES. Every session and URL handle is the address of a record of this
// library. Calls on a null, unknown or closed handle fail with
// ERROR_INVALID_HANDLE (6); a closed record's address is not reused until the
// library is unloaded or reset. A handle of the wrong kind fails with 12018.
// Closing a session leaves its URL handles open and usable: each URL handle
// holds its own copy of the resource. The library counts live handles in this
// process across unloads: opened and not yet closed, including those left
// open when the library was unloaded (their records are freed then, and the
// handles are unknown to the next load, but they stay counted as leaks).
//
// ERRORS. Every call sets the thread's last error: ERROR_SUCCESS (0) when it
// succeeds, one of the codes named at each function when it fails.
//
// CALL LOG. Each call of the six WinINet functions appends one line to
// KELBMP_INET_LOG, in UTF-8 (a lone surrogate as U+FFFD), ending in "\n":
// the function's name and then fields separated by tabs, each "name=value",
// in the fixed order below.
// A bare "name" without '=' stands for a null pointer. Text values have
// control characters (below 0x20, 0x7F) and '%' written as %XX (two upper-
// case hex digits); nothing else is escaped. Handles are written S<n> for a
// session and U<n> for a URL handle, numbered from 1 in this process in the
// order they were opened (across unloads), 0 for a null handle, "unknown" for
// anything else. Flags are 0x and eight upper-case hex digits; every other
// number is decimal, signed for distance, unsigned elsewhere.
//   InternetOpenW           agent access flags result error
//   InternetOpenUrlW        session url flags result error
//   InternetReadFile        handle count read position cached result error
//   InternetSetFilePointer  handle distance high method result error
//   InternetCloseHandle     handle result error
//   InternetCombineUrlW     base relative length flags combined out result error
// result is the handle returned (0 on failure) for the two opens, the new
// position (4294967295 on failure) for InternetSetFilePointer, and 1 or 0
// for the others. read is the bytes delivered, position the handle's
// position after the call, cached 1 when this read stored the resource.
// high is "high" (bare) for a null pointer and "high=set" otherwise. length
// is the caller's buffer length on entry (bare for a null pointer), out the
// value stored in it on return, combined the combined URL (bare when the call
// failed). A read refused for its handle logs read, position and cached as 0.
// Example, with -> for a tab:
//   InternetOpenW->agent=KelFile->access=0->flags=0x01000000->result=S1->error=0
//   InternetOpenUrlW->session=S1->url=http://h/a.bmp->flags=0x00000000->result=0->error=2
//
// THREADS. One lock is held around each call, so the library may be called
// from any thread; only one wininet.dll may be loaded in a process at once.
#pragma once

#if defined(_WININET_) || defined(_WININETAPI_)
#error "the test wininet.dll's header cannot stand beside <wininet.h>"
#endif

#include <windows.h>

#include <cstdint>

#define TEST_INET_CALL __stdcall

typedef void* HINTERNET;

namespace testinet {

// The WinINet values this library reads or produces (names as the system's
// <wininet.h> spells them).
constexpr uint32_t kFlagOffline = 0x01000000;          // INTERNET_FLAG_OFFLINE
constexpr uint32_t kOpenTypePreconfig = 0;             // INTERNET_OPEN_TYPE_PRECONFIG
constexpr uint32_t kOpenTypeDirect = 1;                // INTERNET_OPEN_TYPE_DIRECT
constexpr uint32_t kInvalidSetFilePointer = 0xFFFFFFFF;  // INVALID_SET_FILE_POINTER
constexpr uint32_t kIcuNoEncode = 0x20000000;          // ICU_NO_ENCODE
constexpr uint32_t kIcuDecode = 0x10000000;            // ICU_DECODE
constexpr uint32_t kIcuNoMeta = 0x08000000;            // ICU_NO_META
constexpr uint32_t kIcuEncodeSpacesOnly = 0x04000000;  // ICU_ENCODE_SPACES_ONLY
constexpr uint32_t kIcuBrowserMode = 0x02000000;       // ICU_BROWSER_MODE
constexpr uint32_t kIcuEncodePercent = 0x00001000;     // ICU_ENCODE_PERCENT

constexpr uint32_t kErrorInternalError = 12004;       // ERROR_INTERNET_INTERNAL_ERROR
constexpr uint32_t kErrorInvalidUrl = 12005;          // ERROR_INTERNET_INVALID_URL
constexpr uint32_t kErrorUnrecognizedScheme = 12006;  // ERROR_INTERNET_UNRECOGNIZED_SCHEME
constexpr uint32_t kErrorNameNotResolved = 12007;     // ERROR_INTERNET_NAME_NOT_RESOLVED
constexpr uint32_t kErrorInvalidOperation = 12016;    // ERROR_INTERNET_INVALID_OPERATION
constexpr uint32_t kErrorIncorrectHandleType = 12018; // ERROR_INTERNET_INCORRECT_HANDLE_TYPE
constexpr uint32_t kErrorItemNotFound = 12028;        // ERROR_INTERNET_ITEM_NOT_FOUND
constexpr uint32_t kErrorCannotConnect = 12029;       // ERROR_INTERNET_CANNOT_CONNECT
constexpr uint32_t kErrorConnectionAborted = 12030;   // ERROR_INTERNET_CONNECTION_ABORTED

constexpr uint32_t kMaxUrlLength = 2083;  // units, without the NUL

}  // namespace testinet

extern "C" {

// ---- The WinINet calls (ordinals 1 to 6) ----------------------------------

// InternetOpenW(agent, accessType, proxy, proxyBypass, flags): a new session
// that records agent (null as empty) and flags; proxy and proxyBypass are
// ignored. Of flags only INTERNET_FLAG_OFFLINE has a meaning (an offline
// session opens cached resources only); the other bits are recorded and
// ignored. Returns null on failure: ERROR_INVALID_PARAMETER for an access
// type other than 0 (preconfig) or 1 (direct), 12004 when
// KELBMP_INET_FAIL_SESSION refuses the session.
HINTERNET TEST_INET_CALL InternetOpenW(const wchar_t* agent, uint32_t accessType,
                                       const wchar_t* proxy, const wchar_t* proxyBypass,
                                       uint32_t flags);

// InternetOpenUrlW(session, url, headers, headersLength, flags, context): a
// URL handle at position 0 holding the whole resource, from the root for an
// online session and from the cache for an offline one (URL TO FILE, CACHE).
// headers, headersLength, flags and context are ignored (flags is logged).
// Returns null on failure: ERROR_INVALID_HANDLE, 12018 for a URL handle as
// session, ERROR_INVALID_PARAMETER for a null url, 12005, 12006 or 206 for a
// URL refused by its form; online: 12029 (KELBMP_INET_FAIL_ONLINE_OPEN), 12007
// when the root is unset or has no folder <root>\<scheme>\<host>, 12028 when
// that folder holds no such file; offline: ERROR_FILE_NOT_FOUND (2) when the
// resource is not in the cache; ERROR_FILE_TOO_LARGE (223) for a file of 2 GiB
// or more, ERROR_NOT_ENOUGH_MEMORY (8), or the system's error reading it.
HINTERNET TEST_INET_CALL InternetOpenUrlW(HINTERNET session, const wchar_t* url,
                                          const wchar_t* headers, uint32_t headersLength,
                                          uint32_t flags, uintptr_t context);

// InternetReadFile(handle, buffer, count, read): copies the next
// min(count, bytes left) bytes of the resource into buffer, advances the
// position by as many, stores their number in *read and returns TRUE; 0 bytes
// with TRUE at the end of the data. May store the resource in the cache
// (CACHE). Returns FALSE with *read 0 (when read is not null) and the
// position unchanged: ERROR_INVALID_HANDLE, 12018 for a session,
// ERROR_INVALID_PARAMETER for a null read or a null buffer with count above
// 0, 12030 when KELBMP_INET_FAIL_READ_AFTER says so.
int32_t TEST_INET_CALL InternetReadFile(HINTERNET handle, void* buffer, uint32_t count,
                                        uint32_t* read);

// InternetSetFilePointer(handle, distance, high, moveMethod, context): moves
// the position of an http: or https: URL handle to distance from the start
// (method 0), the position (1) or the end (2) and returns the new position;
// the target may be the end itself. A non-null high holds the high 32 bits
// of a signed 64-bit distance (distance is then its low 32 bits) and
// receives the high 32 bits of the new position, 0, on success; it is left
// as it was on failure. context is ignored. Returns
// INVALID_SET_FILE_POINTER with the position unchanged on failure:
// ERROR_INVALID_HANDLE, 12018 for a session, 12016 for every ftp: handle (as
// the system library does when it cannot position), ERROR_INVALID_PARAMETER
// for a method above 2, ERROR_NEGATIVE_SEEK (131) for a target before 0,
// ERROR_HANDLE_EOF (38) for a target beyond the end.
uint32_t TEST_INET_CALL InternetSetFilePointer(HINTERNET handle, int32_t distance,
                                               int32_t* high, uint32_t moveMethod,
                                               uintptr_t context);

// InternetCloseHandle(handle): releases a session or URL handle. Returns TRUE,
// or FALSE with ERROR_INVALID_HANDLE.
int32_t TEST_INET_CALL InternetCloseHandle(HINTERNET handle);

// InternetCombineUrlW(base, relative, buffer, length, flags): combines base
// and relative with the system's UrlCombineW. The ICU_ flags in flags go to
// it as the URL_ flags of the same values, with the escaping of unsafe
// characters on unless ICU_NO_ENCODE is given (flags 0: spaces become %20).
// When the combined URL and its NUL fit in *length units, writes them into
// buffer, stores the URL's length without the NUL in *length and returns
// TRUE. Returns FALSE: ERROR_INSUFFICIENT_BUFFER (122) with the units needed,
// NUL included, in *length when they do not fit or buffer is null;
// ERROR_INVALID_PARAMETER for a null base, relative or length, or a flag
// outside the ICU_ values above; ERROR_BAD_PATHNAME (161) when UrlCombineW
// refuses or KELBMP_INET_FAIL_COMBINE says so.
// What comes out, under Wine, for the names the driver meets:
//   ""             + "http://h/a.bmp" -> "http://h/a.bmp"
//   ""             + "hTTp://h/A.bmp" -> "hTTp://h/A.bmp"  (case kept)
//   ""             + "x.bmp"          -> "x.bmp"
//   ""             + "C:\x.bmp"       -> "file:///C:/x.bmp"
//   ""             + ""               -> ""
//   "http://h/d/"  + "x.bmp"          -> "http://h/d/x.bmp"
//   "http://h/d"   + "x.bmp"          -> "http://h/x.bmp"  (d is a file)
//   "http://h/d/"  + "../x.bmp"       -> "http://h/x.bmp"
//   "http://h/d/"  + "../../x.bmp"    -> "http://h/../x.bmp"  (a ".." above the
//                                        host may stay; InternetOpenUrlW refuses it)
//   "http://h/d/"  + "a b.bmp"        -> "http://h/d/a%20b.bmp"
//   "HTTP://H/D/"  + "x.bmp"          -> "http://H/D/x.bmp"
//   "http://h/d/"  + "ftp://o/y.bmp"  -> "ftp://o/y.bmp"
//   "http://h/d/"  + "C:\x.bmp"       -> "file:///C:/x.bmp"
//   "C:\d\"        + "x.bmp"          -> "file:///C:/d/x.bmp"
// None of the file: results begins with http:, https: or ftp:.
int32_t TEST_INET_CALL InternetCombineUrlW(const wchar_t* base, const wchar_t* relative,
                                           wchar_t* buffer, uint32_t* length, uint32_t flags);

// ---- Control exports, for tests (ordinals 100 and up; not logged) ---------

// The number of session and URL handles opened in this process and not yet
// closed, counted across unloads of the library.
uint32_t TEST_INET_CALL TestInetLiveHandles();

// Closes every handle this load of the library holds and sets the live count,
// the handle numbers of the log and the count of KELBMP_INET_FAIL_READ_AFTER
// back to 0, as if the process had just started. Files (root, cache, log) are
// left as they are. Returns the live count it found.
uint32_t TEST_INET_CALL TestInetReset();

// The mapping of url as InternetOpenUrlW makes it: writes the file's path
// relative to the root or the cache ("https\h\a\b.bmp") with its NUL into
// buffer when it fits in units, and returns 0; else the error InternetOpenUrlW
// gives for the form of this URL (ERROR_INVALID_PARAMETER for a null url,
// 12005, 12006), or ERROR_INSUFFICIENT_BUFFER, with nothing written.
uint32_t TEST_INET_CALL TestInetMapUrl(const wchar_t* url, wchar_t* buffer, uint32_t units);

}  // extern "C"

// The calls' types, for callers that look them up with GetProcAddress.
using InternetOpenWFn = decltype(&InternetOpenW);
using InternetOpenUrlWFn = decltype(&InternetOpenUrlW);
using InternetReadFileFn = decltype(&InternetReadFile);
using InternetSetFilePointerFn = decltype(&InternetSetFilePointer);
using InternetCloseHandleFn = decltype(&InternetCloseHandle);
using InternetCombineUrlWFn = decltype(&InternetCombineUrlW);
using TestInetLiveHandlesFn = decltype(&TestInetLiveHandles);
using TestInetResetFn = decltype(&TestInetReset);
using TestInetMapUrlFn = decltype(&TestInetMapUrl);
