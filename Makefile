# Thin wrapper over the CMake presets. Every target installs what it needs first.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
RUN_ARGS ?=

.PHONY: all bootstrap build test run bench clean

all: build

bootstrap:
	@scripts/bootstrap

build: bootstrap
	cmake --preset dev
	cmake --build --preset dev -j $(JOBS)

test: build
	ctest --preset dev -j $(JOBS)

release: bootstrap
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

run: release
	build/release/slopeside run $(RUN_ARGS)

bench: release
	build/release/slopeside_bench

clean:
	rm -rf build
