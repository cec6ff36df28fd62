# Every third-party library comes from the system (scripts/install-deps).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(SDL2_IMAGE REQUIRED IMPORTED_TARGET SDL2_image)
pkg_check_modules(SDL2_TTF REQUIRED IMPORTED_TARGET SDL2_ttf)
pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(ZLIB REQUIRED IMPORTED_TARGET zlib)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
pkg_check_modules(LIBSECRET REQUIRED IMPORTED_TARGET libsecret-1)
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)

find_package(box2d REQUIRED)
find_package(fmt REQUIRED)
find_package(CLI11 REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(SQLiteCpp REQUIRED)

# Standalone Asio is header-only. It picks its aligned allocator from macros of
# the standard library, so a file that includes Asio before any standard header
# would free with a different function than another file allocated with (an
# ODR violation that AddressSanitizer reports). Every Asio user links this
# target, so the choice is pinned here once for the whole build.
add_library(tessera_asio INTERFACE)
target_compile_definitions(tessera_asio INTERFACE ASIO_STANDALONE ASIO_NO_DEPRECATED
                           ASIO_HAS_STD_ALIGNED_ALLOC=1)
target_link_libraries(tessera_asio INTERFACE Threads::Threads)

# Debian's cpp-httplib is a compiled library: its header must be used with the
# library's configuration, so link it through pkg-config.
pkg_check_modules(CPPHTTPLIB_PC REQUIRED IMPORTED_TARGET cpp-httplib)
add_library(tessera_httplib INTERFACE)
target_link_libraries(tessera_httplib INTERFACE PkgConfig::CPPHTTPLIB_PC Threads::Threads)

if(TESSERA_TESTS)
  find_package(GTest REQUIRED)
  find_package(benchmark REQUIRED)
endif()
