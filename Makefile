# The two commands a user needs: `make run` and `make test`. Both set up what is missing first.
BUILD ?= build
# One compile job per free GiB, at most one per processor: the server's Beast files take about a GiB each.
JOBS ?= $(shell awk -v n=$$(nproc) '/^MemAvailable/ {j = int($$2 / 1048576); if (j < 1) j = 1; print (j < n ? j : n)}' /proc/meminfo)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: setup build run test test-native test-web test-e2e bench clean

setup:
	@bash scripts/setup

build: setup
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@bash scripts/run.sh $(BUILD)

test: build
	@bash scripts/test.sh $(BUILD)

bench: build
	@bash scripts/bench.sh $(BUILD)

clean:
	rm -rf $(BUILD)
