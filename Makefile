# make run: install what is missing, build, start the app.  make test: the same, then every suite.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: setup build run test bench fuzz clean

setup:
	scripts/setup

build: setup
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/panelwright

test: build
	scripts/test-session ctest --test-dir $(BUILD) --output-on-failure --timeout 300 -j $(JOBS)
	npm --prefix frontend test
	PANELWRIGHT_BIN=$(abspath $(BUILD))/panelwright scripts/test-session npm --prefix e2e test

bench: build
	bench/run $(BUILD)

fuzz: setup
	scripts/setup scripts/packages-fuzz.txt
	CC=clang-16 CXX=clang++-16 cmake -S . -B build-fuzz -G Ninja -DPANELWRIGHT_FUZZ=ON -DPANELWRIGHT_BENCH=OFF
	cmake --build build-fuzz -j $(JOBS) --target fuzz_json_record

clean:
	rm -rf $(BUILD) build-fuzz
