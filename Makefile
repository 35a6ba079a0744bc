# Convenience targets; everything goes through CMake.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

SAN_BUILD ?= build-san
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 120

.PHONY: all build run test bench sanitize fuzz clean

all: build

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/zest

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The whole test suite with address and undefined-behaviour checks; any
# report fails the test that met it.
sanitize:
	cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=Sanitize >/dev/null
	cmake --build $(SAN_BUILD) -j $(JOBS)
	cd $(SAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
		ctest --output-on-failure -j $(JOBS)

# The session fuzzer (clang, libFuzzer) for FUZZ_SECONDS.
fuzz:
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DZEST_FUZZ=ON -DZEST_TESTS=OFF \
		-DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target zest_fuzz
	bash fuzz/run $(FUZZ_BUILD) $(FUZZ_SECONDS)

bench:
	cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DZEST_BENCH=ON -DZEST_TESTS=OFF >/dev/null
	cmake --build build-release -j $(JOBS) --target zest_bench
	./build-release/bench/zest_bench

clean:
	rm -rf $(BUILD) build-release
