# The two everyday commands: `make play` and `make test`.
PRESET ?= $(if $(CI),ci,debug)
BUILD := build/$(PRESET)
JOBS ?= $(shell nproc)

.PHONY: all deps configure build play test bench fuzz clean format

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

bench: build
	@scripts/run-benchmarks $(BUILD)

fuzz: deps
	@cmake --preset fuzz >/dev/null && cmake --build build/fuzz -j $(JOBS)

format:
	@git ls-files '*.h' '*.cpp' | xargs clang-format -i

clean:
	@rm -rf build
