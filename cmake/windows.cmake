# The Windows build (mingw-w64, cmake/toolchains): what differs from the Linux one before the
# folders are added.
set(ORVANE_BUILD_BENCH OFF CACHE BOOL "" FORCE)
set(ORVANE_BUILD_FUZZER OFF CACHE BOOL "" FORCE)
# Windows 7's API level at least (per-monitor DPI awareness comes from the manifest).
add_compile_definitions(_WIN32_WINNT=0x0601 WINVER=0x0601)
enable_language(RC)
