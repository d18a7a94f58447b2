# Orvane: the two everyday commands, plus benchmarks.
#   make run    install what is missing, build, start Orvane in the tray
#   make test   install what is missing, build with sanitizers, run every test;
#               then make test-optimised
#   make test-optimised  the tests but the desktop scenarios in an optimised build
#   make bench  install what is missing, release build, run the benchmarks

JOBS        ?= $(shell nproc)
TEST_DIR    ?= build/test
OPT_DIR     ?= build/test-optimised
BENCH_DIR   ?= build/bench
RUN_DIR     ?= build/run
CMAKE_FLAGS ?=

.PHONY: deps run test test-optimised bench clean

deps:
	./scripts/install-deps

run: deps
	cmake -S . -B $(RUN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANE_SANITIZE=OFF -DORVANE_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build $(RUN_DIR) -j $(JOBS) --target orvane
	$(RUN_DIR)/bin/orvane

test: deps
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVANE_SANITIZE=ON -DORVANE_TESTS=ON $(CMAKE_FLAGS)
	cmake --build $(TEST_DIR) -j $(JOBS)
	ctest --test-dir $(TEST_DIR) --output-on-failure -j $(JOBS) --timeout 300
	$(MAKE) --no-print-directory test-optimised

# The tests again, optimised as make run's build (-O2) but without debug
# information and sanitizers: code that works only under the sanitizer's
# allocator fails here. No desktop scenario is built: they ran in the
# sanitizer build, one at a time, and would run one at a time again.
test-optimised: deps
	cmake -S . -B $(OPT_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" \
		-DORVANE_SANITIZE=OFF -DORVANE_TESTS=ON -DORVANE_DESKTOP_SCENARIOS=OFF $(CMAKE_FLAGS)
	cmake --build $(OPT_DIR) -j $(JOBS)
	ctest --test-dir $(OPT_DIR) --output-on-failure -j $(JOBS) --timeout 300

bench: deps
	cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVANE_SANITIZE=OFF -DORVANE_TESTS=OFF -DORVANE_BENCH=ON $(CMAKE_FLAGS)
	cmake --build $(BENCH_DIR) -j $(JOBS)
	@for b in $(BENCH_DIR)/bench/bench_*; do echo "== $$b"; $$b || exit 1; done

clean:
	rm -rf build
