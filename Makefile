# Convenience targets; everything goes through CMake.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build run test bench clean

all: build

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/zest

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench:
	cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DZEST_BENCH=ON -DZEST_TESTS=OFF >/dev/null
	cmake --build build-release -j $(JOBS) --target zest_bench
	./build-release/bench/zest_bench

clean:
	rm -rf $(BUILD) build-release
