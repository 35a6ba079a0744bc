# Convenience targets; everything goes through CMake.
#   make run      build the program alone and start it (CMake and a C++20 compiler)
#   make test     install what the tests lack (tools/install-deps), build, run every test
#   make package  install what the package needs (tools/install-deps --package),
#                 build the Debian package build/zest_<version>_<arch>.deb
#   make pictures the Bode plot of every example, build/pictures/NAME.png
#                 (make doc/rlc-bp.svg doc/low-pass.svg: the README's pictures)
#   make corpus   the SPICE decks of tests/spice/corpus against ngspice, as the
#                 Markdown table of the README (build/corpus.md)
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

SAN_BUILD ?= build-san
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 120
# Extra arguments for the benchmark program, such as
# BENCH_ARGS=--benchmark_repetitions=10
BENCH_ARGS ?=

CONFIGURE = cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all build run test deps bench package pictures corpus sanitize fuzz clean

all: build

# The program alone: no test or benchmark library is looked for.
build:
	$(CONFIGURE) -DZEST_TESTS=OFF -DZEST_BENCH=OFF >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/zest

deps:
	tools/install-deps

# The tests, with the benchmarks built and run once among them.
test: deps
	$(CONFIGURE) -DZEST_TESTS=ON -DZEST_BENCH=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Every deck of the corpus imported, replayed and compared with ngspice (the
# corpus test of `make test`), its table printed; the status is the test's.
corpus: deps
	$(CONFIGURE) -DZEST_TESTS=ON -DZEST_BENCH=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target zest_oracle_tests
	@status=0; ZEST_CORPUS_TABLE=$(CURDIR)/$(BUILD)/corpus.md ./$(BUILD)/zest_oracle_tests \
		--gtest_filter='Corpus.every_*' >$(BUILD)/corpus.log || status=$$?; \
	cat $(BUILD)/corpus.md; exit $$status

package:
	tools/install-deps --package
	$(MAKE) build
	cd $(BUILD) && cpack -G DEB

# The whole test suite with address and undefined-behaviour checks; any
# report fails the test that met it.
sanitize: deps
	cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=Sanitize >/dev/null
	cmake --build $(SAN_BUILD) -j $(JOBS)
	cd $(SAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
		ctest --output-on-failure -j $(JOBS)

# The session fuzzer and the import fuzzer (clang, libFuzzer), FUZZ_SECONDS each.
fuzz:
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DZEST_FUZZ=ON -DZEST_TESTS=OFF \
		-DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target zest_fuzz zest_import_fuzz
	bash fuzz/run $(FUZZ_BUILD) $(FUZZ_SECONDS)
	bash fuzz/run $(FUZZ_BUILD) $(FUZZ_SECONDS) import

# Each benchmark once, in a Release build.
bench:
	cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DZEST_BENCH=ON -DZEST_TESTS=OFF >/dev/null
	cmake --build build-release -j $(JOBS) --target zest_bench
	./build-release/bench/zest_bench $(BENCH_ARGS)

# The printfile of an example, $(call printfile_of_example,NAME,PRINTFILE):
# examples/NAME.scr replayed in a temporary folder and analysed again with
# the table display and the external dump on; its printfile NAME.plt copied
# to PRINTFILE.
define printfile_of_example
tmp=$$(mktemp -d) && cp examples/$(1).scr $$tmp/ && \
(cd $$tmp && printf 'G\n$(1).scr\nM\ndisp\nprn\next\nnone\nN\n$(1).plt\nP\n' | \
	$(CURDIR)/$(BUILD)/zest >/dev/null) && \
cp $$tmp/$(1).plt $(2); status=$$?; rm -rf $$tmp; exit $$status
endef

# The printfiles of the examples, $(BUILD)/pictures/NAME.plt, kept beside
# their pictures.
PICTURES = $(BUILD)/pictures
.PRECIOUS: $(PICTURES)/%.plt
$(PICTURES)/%.plt: examples/%.scr build
	mkdir -p $(dir $@)
	$(call printfile_of_example,$*,$@)

# The pictures of the README: one example, and two compared.
doc/rlc-bp.svg: $(PICTURES)/rlc-bp.plt tools/bode tools/bode.gp
	tools/bode $< $@
doc/low-pass.svg: $(PICTURES)/rc-lp.plt $(PICTURES)/sallen.plt tools/bode tools/bode.gp
	tools/bode --title "Two low-pass filters: rc-lp.scr and sallen.scr" \
		--label "RC, first order" $(PICTURES)/rc-lp.plt \
		--label "Sallen-Key, second order" $(PICTURES)/sallen.plt $@

# The pictures of every example, $(BUILD)/pictures/NAME.png, to look at.
EXAMPLES = $(basename $(notdir $(wildcard examples/*.scr)))
pictures: $(EXAMPLES:%=$(PICTURES)/%.png)

$(PICTURES)/%.png: $(PICTURES)/%.plt tools/bode tools/bode.gp
	tools/bode $< $@

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(FUZZ_BUILD) build-release
