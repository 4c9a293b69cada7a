// The few macros by which every public header of KELBMP reads the same as
// C99 and as C++11 or later: linkage guards, enumerations whose width C++ can
// fix, constant tables and small functions defined in a header, and checks of
// the records' layouts.
#pragma once

#ifdef __cplusplus
#define KELBMP_EXTERN_C_BEGIN extern "C" {
#define KELBMP_EXTERN_C_END }
#else
#define KELBMP_EXTERN_C_BEGIN
#define KELBMP_EXTERN_C_END
#endif

// enum Name KELBMP_ENUM_BASE(uint32_t) { ... }: C++ keeps the width the
// binary interface fixes; in C the constants are ints, and every value the
// headers name fits one.
#ifdef __cplusplus
#define KELBMP_ENUM_BASE(type) : type
#else
#define KELBMP_ENUM_BASE(type)
#endif

// KELBMP_CONSTANT_TABLE const Type name[] = {...}: a constant table and a
// function defined in a header, one entity in C++17 and later, a copy in
// each translation unit before that and in C.
#if defined(__cplusplus) && \
    (__cplusplus >= 201703L || (defined(_MSVC_LANG) && _MSVC_LANG >= 201703L))
#define KELBMP_CONSTANT_TABLE inline constexpr
#define KELBMP_INLINE inline
#elif defined(__cplusplus)
#define KELBMP_CONSTANT_TABLE static constexpr
#define KELBMP_INLINE static inline
#else
#define KELBMP_CONSTANT_TABLE static
#define KELBMP_INLINE static inline
#endif

// KELBMP_LAYOUT_CHECK(name, condition): stops the compilation when a record
// the host shares with the driver is not laid out as the driver has it. name
// is an identifier unique among the checks; C99 has no static assertion, so
// there it names an array type whose size is negative when condition fails.
#if defined(__cplusplus)
#define KELBMP_LAYOUT_CHECK(name, condition) static_assert(condition, #name)
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#define KELBMP_LAYOUT_CHECK(name, condition) _Static_assert(condition, #name)
#else
#define KELBMP_LAYOUT_CHECK(name, condition) \
    typedef char kelbmp_layout_check_##name[(condition) ? 1 : -1]
#endif
