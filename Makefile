# make run   builds the board, lays the demo board out in ./run-board and starts it.
# make test  builds everything with sanitizers (the benchmarks too, so one that stops
#            building is seen) and runs every test, the real-time whole
#            calls (label slow) among them; make test-slow runs those alone.
JOBS ?= $(shell nproc)

.PHONY: run test test-slow deps build build-test bench fuzz clean

deps:
	@scripts/deps.sh

build: deps
	cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBOARD_TESTS=OFF -DBOARD_BENCH=OFF
	cmake --build build -j $(JOBS)

build-test: deps
	cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBOARD_SANITIZE=ON -DBOARD_BENCH=ON
	cmake --build build-test -j $(JOBS)

test: build-test
	cd build-test && ctest --output-on-failure -j $(JOBS) --timeout 600

test-slow: build-test
	cd build-test && ctest --output-on-failure -j $(JOBS) --timeout 600 -L slow

bench:
	scripts/deps.sh bench
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBOARD_TESTS=OFF -DBOARD_BENCH=ON
	cmake --build build-bench -j $(JOBS)
	scripts/bench.sh build-bench

# Every fuzz target for FUZZ_SECONDS (default 60) each; see scripts/fuzz.sh.
fuzz:
	scripts/fuzz.sh

run: build
	scripts/run-board.sh build

clean:
	rm -rf build build-test build-bench build-fuzz run-board
