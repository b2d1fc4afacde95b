# The one entry point: `make run` and `make test` do all the set-up themselves.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all setup configure build run test core ui clean format

all: build

setup:
	scripts/setup.sh

configure: setup
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

core: configure
	cmake --build $(BUILD) -j $(JOBS) --target core

ui: configure
	cmake --build $(BUILD) -j $(JOBS) --target ui

# Only what it runs: the program (with the pages and the core module it embeds); the local service
# runs from its sources.
run: configure
	cmake --build $(BUILD) -j $(JOBS) --target velmor
	scripts/run-local.sh $(BUILD)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) --timeout 1200

format:
	find src core -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD)
