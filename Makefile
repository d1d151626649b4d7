# The commands of the README: `make run`, `make test`, `make package`.
BUILD ?= build
JOBS ?= $(shell nproc)
# Extra cmake options, for example CMAKE_FLAGS=-DCMAKE_CXX_COMPILER_LAUNCHER=ccache
CMAKE_FLAGS ?=

# One Release build tree for everything. A fresh tree starts without the tests, so that `make
# run` needs no test packages; `make test` switches them on, and later runs keep that choice.
# Rule messages are off, so a build shows the compiler's warnings and errors and nothing else.
CONFIGURE = cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DCMAKE_RULE_MESSAGES=OFF $(CMAKE_FLAGS)
FRESH_TESTS = $(if $(wildcard $(BUILD)/CMakeCache.txt),,-DBANKWRIGHT_TESTS=OFF)
BUILD_QUIET = cmake --build $(BUILD) -j $(JOBS) $(1) -- --no-print-directory

.PHONY: run build demo all-targets test package bench asan clean fuzz

run:
	@if [ ! -t 0 ] || [ ! -t 1 ]; then \
	  echo "make run: the full-screen program needs a terminal on standard input and output;" >&2; \
	  echo "nothing was built. Run it in a terminal, or use 'make build' to build only." >&2; \
	  exit 1; \
	fi
	@$(MAKE) --no-print-directory demo
	@echo "== starting $(BUILD)/bankwright in $(BUILD)/demo"
	@cd $(BUILD)/demo && exec ../bankwright

build:
	@tools/install-deps.sh run
	@echo "== configuring $(BUILD) (Release)"
	@$(CONFIGURE) $(FRESH_TESTS) > /dev/null
	@echo "== building bankwright, sxout and the demo bank generator"
	@$(call BUILD_QUIET,--target runnable)

demo: build
	@echo "== preparing $(BUILD)/demo"
	@tools/prepare-demo.sh $(BUILD)

all-targets:
	@tools/install-deps.sh full
	@echo "== configuring $(BUILD) (Release, with tests)"
	@$(CONFIGURE) -DBANKWRIGHT_TESTS=ON > /dev/null
	@echo "== building everything"
	@$(call BUILD_QUIET)

test: all-targets
	@tools/run-tests.sh $(BUILD) $(JOBS)

package:
	@tools/install-deps.sh package
	@echo "== configuring $(BUILD) (Release)"
	@$(CONFIGURE) $(FRESH_TESTS) > /dev/null
	@echo "== building bankwright and sxout"
	@$(call BUILD_QUIET,--target runnable)
	@echo "== packaging"
	@cd $(BUILD) && cpack -G DEB --config CPackConfig.cmake > package.log 2>&1 || { cat package.log; exit 1; }
	@echo "== lintian"
	@status=0; lintian --fail-on error --tag-display-limit 0 $(BUILD)/package/*.deb > $(BUILD)/lintian.log 2>&1 || status=$$?; \
	  grep -v 'running with root privileges' $(BUILD)/lintian.log || true; \
	  if [ $$status -ne 0 ]; then echo "make package: lintian found errors (status $$status)" >&2; exit 1; fi
	@ls $(BUILD)/package/*.deb

bench: all-targets
	@bench/run.sh $(BUILD)

asan:
	@tools/install-deps.sh full
	@echo "== configuring build-asan"
	@cmake --preset asan -DCMAKE_RULE_MESSAGES=OFF $(CMAKE_FLAGS) > /dev/null
	@echo "== building build-asan"
	@cmake --build build-asan -j $(JOBS) -- --no-print-directory
	@LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp tools/run-tests.sh build-asan $(JOBS)

clean:
	rm -rf $(BUILD) build-asan build-fuzz

FUZZ_SECONDS ?= 60
fuzz:
	@tools/install-deps.sh full
	@tools/run-fuzz.sh $(FUZZ_SECONDS)
