# Third-party packages of the suite, all from Debian 12.
find_package(Qt5 5.15 REQUIRED COMPONENTS Core Gui Widgets Xml Svg PrintSupport Test LinguistTools)
find_package(Protobuf REQUIRED)
find_package(Boost 1.74 REQUIRED COMPONENTS serialization)
find_package(ZLIB REQUIRED)
find_package(GTest REQUIRED)
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)

# Boehm collector with its C++ interface (gc_cleanup, gc_allocator).
pkg_check_modules(BDWGC REQUIRED IMPORTED_TARGET bdw-gc)
find_library(GCCPP_LIBRARY NAMES gccpp REQUIRED)
# Every executable that links the collector starts it before main, in its multi-threaded mode, with
# collectorsetup.cpp linked in once: its pthread_create registers the threads that libraries start, and
# with pthread_sigmask and sigprocmask keeps every thread open to the collector's signals. They are strong
# definitions (so they also win over a sanitizer runtime linked into the executable), and the shared
# libraries must find them in the executable.
add_library(zk_gc_setup OBJECT ${PROJECT_SOURCE_DIR}/util/collectorsetup.cpp)
target_link_libraries(zk_gc_setup PRIVATE PkgConfig::BDWGC)
set(ZK_GC_EXPORTS
  "LINKER:--export-dynamic-symbol=pthread_create"
  "LINKER:--export-dynamic-symbol=pthread_sigmask"
  "LINKER:--export-dynamic-symbol=sigprocmask")
add_library(zk_gc INTERFACE)
target_link_libraries(zk_gc INTERFACE ${GCCPP_LIBRARY} PkgConfig::BDWGC $<TARGET_OBJECTS:zk_gc_setup> ${CMAKE_DL_LIBS})
target_link_options(zk_gc INTERFACE ${ZK_GC_EXPORTS})
add_library(zk::gc ALIAS zk_gc)

# GLib, which Qt links already, for tests of the threads it starts.
pkg_check_modules(GLIB REQUIRED IMPORTED_TARGET glib-2.0)

# Qwt for Qt 5.
find_library(QWT_LIBRARY NAMES qwt-qt5 REQUIRED)
find_path(QWT_INCLUDE_DIR NAMES qwt_plot.h PATH_SUFFIXES qwt REQUIRED)
add_library(zk_qwt INTERFACE)
target_include_directories(zk_qwt SYSTEM INTERFACE ${QWT_INCLUDE_DIR})
target_link_libraries(zk_qwt INTERFACE ${QWT_LIBRARY} Qt5::Widgets Qt5::PrintSupport Qt5::Svg)
add_library(zk::qwt ALIAS zk_qwt)

# CPU emulator behind the simulated kit. Debian's shared library exports, besides the emulator's uc_*
# functions, its private copies of some GLib functions (g_malloc, g_hash_table_new, ...) and of zlib's
# crc32: linked by a program, they come before the real libraries, and GLib's users then mix two
# implementations (the GTK platform theme crashes at start-up). So the emulator is linked from its
# static archive into a shared library of ours that exports the uc_* functions alone: the emulator's own
# calls reach its own copies, everyone else's the real libraries. (Shared, because the emulator is some
# 19 MB that would otherwise be linked into each of the dozens of programs and tests that use it.)
# The archive's member with uc_open holds every uc_* function and pulls in the rest.
pkg_check_modules(UNICORN REQUIRED unicorn)
find_library(UNICORN_ARCHIVE NAMES libunicorn.a HINTS ${UNICORN_STATIC_LIBRARY_DIRS} ${UNICORN_LIBDIR} REQUIRED)
set(unicorn_private_libraries ${UNICORN_STATIC_LIBRARIES})
list(REMOVE_ITEM unicorn_private_libraries unicorn)
add_library(zk_unicorn SHARED ${PROJECT_SOURCE_DIR}/cmake/unicorn.map)
set_target_properties(zk_unicorn PROPERTIES LINKER_LANGUAGE C LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/unicorn.map)
target_include_directories(zk_unicorn SYSTEM INTERFACE ${UNICORN_STATIC_INCLUDE_DIRS})
target_link_options(zk_unicorn PRIVATE
  "LINKER:--version-script=${PROJECT_SOURCE_DIR}/cmake/unicorn.map" "LINKER:--undefined=uc_open")
target_link_libraries(zk_unicorn PRIVATE ${UNICORN_ARCHIVE} ${unicorn_private_libraries})
add_library(zk::unicorn ALIAS zk_unicorn)

find_package(benchmark QUIET)
