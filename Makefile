# Thin wrapper over the CMake presets. Every target installs what it needs first.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
RUN_ARGS ?=
PLAY_ARGS ?=
FUZZ_SECONDS ?= 60
# Long enough for inputs past the JSON nesting limit and for whole content files.
FUZZ_MAX_LEN ?= 65536
FUZZ_TARGETS := $(basename $(notdir $(wildcard fuzz/Fuzz*.cpp)))

.PHONY: all bootstrap build test test-asan run play bench fuzz clean

all: build

bootstrap:
	@scripts/bootstrap

build: bootstrap
	cmake --preset dev
	cmake --build --preset dev -j $(JOBS)

test: build
	ctest --preset dev -j $(JOBS)

# The test suite built with AddressSanitizer and UndefinedBehaviorSanitizer (build/asan).
test-asan: bootstrap
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

release: bootstrap
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

# Plays 30 game minutes of the default game, continuing the save of the default data
# directory (a new game the first time), saves and prints the report.
run: release
	build/release/slopeside sim --minutes 30 $(RUN_ARGS)

# Opens the game in a window on the default data directory, continuing the save.
play: release
	build/release/slopeside-desktop $(PLAY_ARGS)

# Every suite of bench/ runs in its own process; BENCH_FILTER narrows each to some benchmarks.
BENCH_SUITES := $(basename $(notdir $(wildcard bench/*Bench.cpp)))
BENCH_FILTER ?= .
bench: release
	@for b in $(BENCH_SUITES); do \
	  echo "bench: $$b"; \
	  build/release/bench/$$b --benchmark_filter='$(BENCH_FILTER)' || exit 1; \
	done

# Builds the libFuzzer targets with clang and runs each for FUZZ_SECONDS; the corpus grows in
# build/fuzz/corpus/<target>, crash inputs are written as build/fuzz/<target>-crash-*.
fuzz: bootstrap
	cmake -S fuzz -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++-14
	cmake --build build/fuzz -j $(JOBS)
	@for t in $(FUZZ_TARGETS); do \
	  mkdir -p build/fuzz/corpus/$$t; \
	  echo "fuzz: $$t for $(FUZZ_SECONDS) s"; \
	  build/fuzz/$$t -max_total_time=$(FUZZ_SECONDS) -max_len=$(FUZZ_MAX_LEN) -print_final_stats=1 \
	    -artifact_prefix=build/fuzz/$$t- build/fuzz/corpus/$$t || exit 1; \
	done

clean:
	rm -rf build
