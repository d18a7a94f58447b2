# Orvane: the two everyday commands, plus benchmarks.
#   make run    install what is missing, build, start Orvane in the tray
#   make test   install what is missing, build optimised with sanitizers, run every test
#   make bench  install what is missing, release build, run the benchmarks

JOBS        ?= $(shell nproc)
TEST_DIR    ?= build/test
BENCH_DIR   ?= build/bench
RUN_DIR     ?= build/run
CMAKE_FLAGS ?=

.PHONY: deps run test bench clean

deps:
	./scripts/install-deps

run: deps
	cmake -S . -B $(RUN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANE_SANITIZE=OFF -DORVANE_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build $(RUN_DIR) -j $(JOBS) --target orvane
	$(RUN_DIR)/bin/orvane

# One build carries both checks: the application's code optimised as make
# run's build (-O2, NDEBUG) and instrumented with AddressSanitizer and
# UndefinedBehaviorSanitizer; -g1 keeps the line tables their reports need.
# The desktop scenarios run one at a time, beside the rest of the build, the
# other tests once everything is built (scripts/run-tests).
test: deps
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" \
		-DORVANE_SANITIZE=ON -DORVANE_TESTS=ON $(CMAKE_FLAGS)
	./scripts/run-tests $(TEST_DIR) $(JOBS)

bench: deps
	cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVANE_SANITIZE=OFF -DORVANE_TESTS=OFF -DORVANE_BENCH=ON $(CMAKE_FLAGS)
	cmake --build $(BENCH_DIR) -j $(JOBS)
	@for b in $(BENCH_DIR)/bench/bench_*; do echo "== $$b"; $$b || exit 1; done

clean:
	rm -rf build
