# The two commands of the README: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: build deps run test bench demo asan clean

deps:
	@tools/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
	@cmake --build $(BUILD) -j $(JOBS)

demo: build
	@tools/prepare-demo.sh $(BUILD)

run: demo
	cd $(BUILD)/demo && ../bankwright

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

bench: build
	@bench/run.sh $(BUILD)

asan: deps
	@cmake --preset asan > /dev/null
	@cmake --build build-asan -j $(JOBS)
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp ctest --test-dir build-asan --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD) build-asan

FUZZ_SECONDS ?= 60
.PHONY: fuzz
fuzz: deps
	@tools/run-fuzz.sh $(FUZZ_SECONDS)
