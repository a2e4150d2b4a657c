# make test: install, configure, build (ASan+UBSan) and run every test.
# make play: start the product's main job on its embedded defaults.
JOBS ?= $(shell nproc)
BUILD_TEST := build/test
BUILD_PLAY := build/play
CTEST_ARGS ?=

.PHONY: all deps npm test test-build play play-build bench fuzz fuzz-long soak clean

all: play-build

deps:
	bash scripts/install-deps
	bash scripts/install-npm

npm:
	bash scripts/install-npm

# The test build compiles sources in batches (one compiler start per batch of a target's files)
# and links with lld: on a 2-core machine that is what keeps `make test` within its half hour.
# Each stage prints how long it took.
TEST_BUILD_OPT ?= -DCMAKE_UNITY_BUILD=ON -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld
test-build: deps
	@s=$$(date +%s); \
	cmake -S . -B $(BUILD_TEST) -DCMAKE_BUILD_TYPE=Asan -DVANTRELO_BENCH=OFF $(TEST_BUILD_OPT) && \
	cmake --build $(BUILD_TEST) -j $(JOBS) && \
	echo "make test: build took $$(( $$(date +%s) - s )) s"

# ctest: one cpu slot per job for the tests that compute, and room beside them for the tests
# labelled "waits" (real-time matches, mostly idle), which start first.
CTEST_WAITING ?= 10
test: test-build
	@s=$$(date +%s); \
	cd $(BUILD_TEST) && \
	printf '{"version":{"major":1,"minor":0},"local":[{"cpu":[{"id":"0","slots":%d}]}]}\n' $(JOBS) >cpu-slots.json && \
	ctest --output-on-failure -j $$(( $(JOBS) + $(CTEST_WAITING) )) --resource-spec-file cpu-slots.json \
	  --timeout 600 $(CTEST_ARGS) && \
	echo "make test: ctest took $$(( $$(date +%s) - s )) s"
	@s=$$(date +%s); \
	$(MAKE) --no-print-directory fuzz && \
	echo "make test: fuzz build and runs took $$(( $$(date +%s) - s )) s"

# libFuzzer targets only, built with clang (batched and linked as the test build), each run for
# FUZZ_SECONDS.
FUZZ_SECONDS ?= 20
# Line tables are all a finding's stack trace needs; coverage in every library, so each fuzzer
# is guided by the code it reaches and not only by its entry file.
FUZZ_OPT ?= -O2 -gline-tables-only -DNDEBUG -fsanitize=fuzzer-no-link
fuzz: deps
	CC=clang-14 CXX=clang++-14 cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTRELO_FUZZ=ON -DVANTRELO_BENCH=OFF \
	  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$(FUZZ_OPT)" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=$(FUZZ_OPT)" $(TEST_BUILD_OPT)
	cmake --build build/fuzz -j $(JOBS) --target vantrelo_fuzz
	bash tests/fuzz/run build/fuzz $(FUZZ_SECONDS)

# Every fuzz target for FUZZ_LONG_RUNS inputs each (not part of make test): built with
# FUZZ_LONG_JOBS jobs and run one target at a time, so it never takes the machine from others.
FUZZ_LONG_RUNS ?= 1000000
FUZZ_LONG_JOBS ?= 2
fuzz-long: deps
	CC=clang-14 CXX=clang++-14 cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTRELO_FUZZ=ON -DVANTRELO_BENCH=OFF \
	  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$(FUZZ_OPT)" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=$(FUZZ_OPT)" $(TEST_BUILD_OPT)
	cmake --build build/fuzz -j $(FUZZ_LONG_JOBS) --target vantrelo_fuzz
	FUZZ_RUNS=$(FUZZ_LONG_RUNS) bash tests/fuzz/run build/fuzz

# Many two-bot matches against one service, killed and restarted midway (not part of make test;
# its short variant is the soak_short test). SOAK_ARGS: see scripts/soak.
SOAK_ARGS ?=
soak: play-build
	python3 scripts/soak $(BUILD_PLAY) $(SOAK_ARGS)

play-build:
	bash scripts/install-deps
	cmake -S . -B $(BUILD_PLAY) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTRELO_TESTS=OFF
	cmake --build $(BUILD_PLAY) -j $(JOBS)

play: play-build
	bash scripts/play $(BUILD_PLAY)

bench: deps
	cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DVANTRELO_TESTS=OFF -DVANTRELO_BENCH=ON
	cmake --build build/bench -j $(JOBS)
	bash scripts/run-bench build/bench

clean:
	rm -rf build
