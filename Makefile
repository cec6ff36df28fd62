# The two everyday commands: `make play` and `make test`.
PRESET ?= $(if $(CI),ci,debug)
BUILD := build/$(PRESET)
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
# A sanitizer's report fails the test that made it, with the stack that led there.
SANITIZER_ENV := UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
                 TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$(CURDIR)/tests/sanitizers/tsan.supp

.PHONY: all deps configure build play test test-asan test-tsan bench fuzz fuzz-smoke clean format

all: build

deps:
	@scripts/install-deps

$(BUILD)/build.ninja: | deps
	@cmake --preset $(PRESET) >/dev/null

configure: deps $(BUILD)/build.ninja

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Starts a local server and the client against it.
play: build
	@scripts/play $(BUILD) $(ARGS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) $(CTEST_ARGS)

# The whole suite again with AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan: deps
	@cmake --preset asan >/dev/null && cmake --build build/asan -j $(JOBS)
	@cd build/asan && $(SANITIZER_ENV) ctest --output-on-failure -j $(JOBS) $(CTEST_ARGS)

# The suites with threads of their own (network and server) under ThreadSanitizer;
# TSAN_SUITES picks some of them (paths under build/tsan/tests).
TSAN_SUITES ?= net/net_tests server/tessera_server_tests
test-tsan: deps
	@cmake --preset tsan >/dev/null && cmake --build build/tsan -j $(JOBS) --target $(notdir $(TSAN_SUITES))
	@for t in $(TSAN_SUITES); do $(SANITIZER_ENV) build/tsan/tests/$$t || exit 1; done

# Every benchmark of a release build (build/release) as one table: each figure
# and its ratio to the baseline measured in the same run (bench/baselines.txt).
bench: deps
	@cmake --preset release >/dev/null && cmake --build build/release -j $(JOBS)
	@scripts/run-benchmarks build/release

fuzz: deps
	@cmake --preset fuzz >/dev/null && cmake --build build/fuzz -j $(JOBS) --target tessera_fuzzers

# Every fuzz target for FUZZ_SECONDS on its corpus in fuzz/corpus; a crash fails.
fuzz-smoke: fuzz
	@scripts/fuzz-smoke build/fuzz $(FUZZ_SECONDS)

format:
	@git ls-files '*.h' '*.cpp' | xargs clang-format -i

clean:
	@rm -rf build
