# The cache variables of every build folder (sourced by configure.sh and test.sh).
# build/ is one configuration: the program scripts/run.sh starts is the program the first
# phase of scripts/test.sh builds and tests, and bench.sh times.
#
# A unity build: each library and program compiles its units in batches of 16 (a third of
# the compile time of one unit at a time), and links with lld where it is installed. Each
# GoogleTest suite runs as one CTest test, in one process.
common=(-G Ninja -DCMAKE_UNITY_BUILD=ON -DORVELLE_CTEST_PER_SUITE=ON)
if command -v ld.lld >/dev/null; then
  common+=(-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=lld)
fi
# build/ carries no debug information: a failed assertion names its file and line without
# it, and it costs a third of the compile time.
release=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG"
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG")
# The sanitizer builds use -O1 with line tables only (-g1): quicker to compile than -O2
# with full debug information, and the tests and the fuzzers still run at a good speed
# with file and line in every report (the Qt layers there compile at -O0: CMakeLists.txt
# says why). They build no benchmarks.
o1=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DORVELLE_BENCH=OFF)
