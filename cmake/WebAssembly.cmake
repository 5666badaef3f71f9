# The CMake toolchain of the web page's build: Debian's emscripten (package emscripten).
#   cmake -S . -B build-web -DCMAKE_TOOLCHAIN_FILE=cmake/WebAssembly.cmake
# The build leaves out the Qt backend, the desktop program, the renderer, the tests and the
# benchmarks, and makes the site instead (site/CMakeLists.txt).
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# emscripten's JavaScript tools find their node modules (acorn and the like) through
# NODE_PATH when the node on the PATH is not Debian's.
set(TRESSALINE_NODE_PATH /usr/share/nodejs)
set(ENV{NODE_PATH} ${TRESSALINE_NODE_PATH})
set(CMAKE_CXX_COMPILER_LAUNCHER env NODE_PATH=${TRESSALINE_NODE_PATH})
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=${TRESSALINE_NODE_PATH})

# The framework throws (CResourceException, the file classes): exceptions stay on, as
# WebAssembly's own exception handling. emscripten's other way (-fexceptions) sends every
# call that may throw through a JavaScript trampoline, which made a paint three times slower.
set(CMAKE_CXX_FLAGS_INIT "-fwasm-exceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fwasm-exceptions")

set(TRESSALINE_QT OFF CACHE BOOL "No Qt in the web build" FORCE)
set(TRESSALINE_BENCH OFF CACHE BOOL "No native benchmarks in the web build" FORCE)
