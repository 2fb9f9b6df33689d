# Every dependency comes from a Debian package (scripts/setup.sh installs them).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(OpenSSL REQUIRED)
# Boost.Asio and Boost.Beast are header-only.
find_package(Boost 1.74 REQUIRED)
# The scripts' HTTP client.
find_package(CURL REQUIRED)

pkg_check_modules(LUA REQUIRED IMPORTED_TARGET lua5.3)
pkg_check_modules(MOZJS REQUIRED IMPORTED_TARGET mozjs-102)
# SpiderMonkey's stack roots link their own address into the context's root list
# by design; GCC 12 and later, once optimising, report that as a dangling pointer.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12)
  target_compile_options(PkgConfig::MOZJS INTERFACE -Wno-dangling-pointer)
endif()
pkg_check_modules(ENET REQUIRED IMPORTED_TARGET libenet)
pkg_check_modules(TINYXML2 REQUIRED IMPORTED_TARGET tinyxml2)
pkg_check_modules(XCRYPT REQUIRED IMPORTED_TARGET libxcrypt)

if(VORTAN_TESTS AND NOT VORTAN_FUZZ)
  find_package(GTest REQUIRED)
endif()
if(VORTAN_BENCH AND NOT VORTAN_FUZZ)
  find_package(benchmark REQUIRED)
endif()
